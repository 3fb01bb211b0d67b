#pragma once

#include <string_view>

#include "core/playlists/PlaylistEntry.h"

namespace trekvoz::playlists {

// M3U and M3U8 by content: a line whose first non-blank character is "#" is a directive or
// a comment, a blank line is skipped, and every other line names an entry. "#EXTINF" gives
// the title and length of the entry that follows it. `utf8ByName`: the file is an .m3u8.
void ParseM3u(std::string_view bytes, bool utf8ByName, EntrySink& sink);

}  // namespace trekvoz::playlists
