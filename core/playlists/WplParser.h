#pragma once

#include <string_view>

#include "core/playlists/PlaylistEntry.h"

namespace trekvoz::playlists {

// Windows Media Player's WPL: smil/body/seq/media, each naming its file in "src" (a Windows
// path, relative ones to the playlist's folder, or a URL).
void ParseWpl(std::string_view bytes, EntrySink& sink);

}  // namespace trekvoz::playlists
