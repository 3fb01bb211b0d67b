#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "copy/plan/CardPlaylist.h"
#include "copy/plan/ListedFileText.h"

namespace trekvoz {

enum class M3uEncoding {
    Utf8,         // without a byte-order mark, LF after every line: today's players and phones
    Windows1251,  // CR LF after every line: car stereos and simple players
};

// The extended M3U: "#EXTM3U", then per file "#EXTINF:<seconds, or -1>,<title>" (ListedTitle)
// and the file's path (ListedPath). A path that would start with "#" starts with "./" (".\")
// instead, so that it is not read as a comment. In Windows-1251 the titles are spelt as it can
// (Windows1251Spelling); the names are the caller's to make so.
std::string ExtendedM3uContent(const std::vector<ListedFile>& files, const PlaylistPaths& paths,
                               M3uEncoding encoding);

// The M3U8 with the paths from the playlist's folder through "/".
std::string M3u8PlaylistContent(const std::vector<ListedFile>& files);

// "<baseName>.m3u8"; the plan makes its name card-safe and places it.
CardPlaylist M3u8Playlist(std::string_view baseName);

}  // namespace trekvoz
