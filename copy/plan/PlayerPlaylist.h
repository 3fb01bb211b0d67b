#pragma once

#include <string_view>

#include "copy/plan/CardPlaylist.h"
#include "copy/plan/ListedFileText.h"
#include "copy/plan/PlaylistDialect.h"

namespace trekvoz {

// What the report calls the player's playlist, whatever its format.
inline constexpr std::string_view kPlayerPlaylistTitle = "Плейлист для плеера";

// ".m3u8", ".m3u", ".pls" or ".wpl".
std::string_view PlaylistExtension(PlayerPlaylistFormat format);

// The player's playlist "<baseName><extension>" in `format`, listing the files by `paths`; a
// WPL takes `baseName` for its title. The plan makes its name card-safe and places it.
CardPlaylist PlayerPlaylist(std::string_view baseName, PlayerPlaylistFormat format,
                            const PlaylistPaths& paths);

}  // namespace trekvoz
