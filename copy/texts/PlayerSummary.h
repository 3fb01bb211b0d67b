#pragma once

#include <string>

#include "copy/plan/PlayerSettings.h"

namespace trekvoz {

// The window's line of what the player's settings change, in a few words: «Для плеера: теги
// ID3v2.3 и ID3v1, обложки до 300 точек». It names only what differs from a plain copy; the
// playlist's format and paths only while the player's playlist is written
// (`writesPlayerPlaylist`). Nothing changed: «Для плеера: всё как есть».
std::string PlayerSummary(const PlayerSettings& settings, bool writesPlayerPlaylist);

}  // namespace trekvoz
