#pragma once

#include <string>
#include <string_view>

#include "copy/plan/CardPlaylist.h"
#include "copy/plan/PlaylistDialect.h"

namespace trekvoz {

// What a playlist on the card writes of each file it lists.

struct PlaylistPaths {
    PathStyle style = PathStyle::FromPlaylist;
    // The playlist's folder below the card's root (the destination's mount point), through
    // "/", without a "/" at either end: "Music/Trip"; empty at the root. Only the root style
    // reads it.
    std::string folderBelowRoot;
};

// `folder` below `root`, as PlaylistPaths keeps it: "/media/card/Music/Trip/" below
// "/media/card" is "Music/Trip". A folder that is not below the root is taken from its top.
std::string FolderBelowRoot(std::string_view folder, std::string_view root);

// The file's path as a playlist with these paths writes it.
std::string ListedPath(const ListedFile& file, const PlaylistPaths& paths);

// The file's title in a playlist: the source playlist's, or its name without the extension
// when that gave none; line breaks in it become blanks, so that it stays on its line.
std::string ListedTitle(const ListedFile& file);

// The file's length in whole seconds, or "-1" when the source playlist gave none.
std::string ListedSeconds(const ListedFile& file);

}  // namespace trekvoz
