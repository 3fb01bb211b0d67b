#pragma once

#include <string_view>

#include "core/playlists/PlaylistEntry.h"

namespace trekvoz::playlists {

// XSPF: playlist/trackList/track, each with its first "location" (a URI), its "title" and its
// "duration" in milliseconds. The encoding is the one the file declares.
void ParseXspf(std::string_view bytes, EntrySink& sink);

}  // namespace trekvoz::playlists
