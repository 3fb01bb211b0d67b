#pragma once

#include <string_view>

#include "core/playlists/PlaylistEntry.h"

namespace trekvoz::playlists {

// ASX: asx/entry, each with the "href" of its first "ref" (a URL or a path) and its "title";
// element and attribute names in any letter case.
void ParseAsx(std::string_view bytes, EntrySink& sink);

}  // namespace trekvoz::playlists
