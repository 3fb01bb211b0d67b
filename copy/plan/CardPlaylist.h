#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/write/CardWriter.h"

namespace trekvoz {

// One file that a playlist on the card lists: its name as written there, and what the
// source playlist said of its entry.
struct ListedFile {
    std::string name;
    std::string title;                          // empty when the source playlist gave none
    std::optional<std::int64_t> lengthSeconds;  // nothing when it gave none
    // The sub-folder of the playlist's folder that holds the file ("01"); empty for the folder
    // itself. A playlist that lists names alone (the .mpl) lists the files of its own folder.
    std::string folder = {};

    bool operator==(const ListedFile&) const = default;
};

// A playlist's bytes for the files it lists, in order. The playlists differ only in this.
using PlaylistContent = std::function<std::string(const std::vector<ListedFile>& files)>;

// What holds a playlist's place on the card when it is a file the run reads.
enum class SourceInPlace {
    None,
    Playlist,  // the playlist the list was read from
    Song,      // a listed song
};

// A playlist that a run writes beside the files it copies: before the first copy with every
// planned file, and again at the end with the files that are on the card.
struct CardPlaylist {
    std::string name;  // card-safe; the plan keeps the copied files from taking it
    std::string path;  // in the plan's folder
    PlaylistContent content = nullptr;
    std::string_view title;  // what the report calls it: "Плейлист для плеера"
    // A file the run reads is at `path`: the playlist is neither written there nor moved.
    SourceInPlace sourceInPlace = SourceInPlace::None;
    // It lists names alone, those of its own folder (the .mpl): songs in numbered sub-folders
    // get one in each, of that folder's songs.
    bool namesAlone = false;
};

// Writes the playlist with `files` over the one there, `files` being some of those it had:
// through the replacing write, or, on a card with no room left for that or one that refused
// the temporary file or can't rename, in place (it only gets shorter); on a destination that
// takes files only front to back, once more under its name.
platform::CopyResult RewritePlaylist(const CardPlaylist& playlist,
                                     const std::vector<ListedFile>& files,
                                     platform::CardWriter& writer);

}  // namespace trekvoz
