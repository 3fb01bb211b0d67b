#pragma once

#include <string_view>

#include "core/playlists/PlaylistEntry.h"

namespace trekvoz::playlists {

// PLS: in "[playlist]" (or before any section), "FileN=" names entry N, "TitleN=" and
// "LengthN=" describe it; entries come in the order of N, not of the lines. Keys in any
// letter case, blanks around "=" ignored, other keys and sections skipped; a repeated key
// takes its last value. Decoded like an M3U (`utf8ByName` for an .m3u8 that holds a PLS).
void ParsePls(std::string_view bytes, bool utf8ByName, EntrySink& sink);

}  // namespace trekvoz::playlists
