#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "copy/CardPlaylist.h"

namespace trekvoz {

// The extended M3U that today's players and phones read from a card: UTF-8 without a
// byte-order mark, "#EXTM3U", then per file "#EXTINF:<seconds, or -1>,<title>" and the
// file's name, LF after every line. A file whose source playlist gave no title has its name
// without the extension as one; line breaks in a title become blanks.
std::string M3u8PlaylistContent(const std::vector<ListedFile>& files);

// "<baseName>.m3u8"; the plan makes its name card-safe and places it.
CardPlaylist M3u8Playlist(std::string_view baseName);

}  // namespace trekvoz
