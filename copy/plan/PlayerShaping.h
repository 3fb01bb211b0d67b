#pragma once

#include "copy/plan/PlayerSettings.h"
#include "media/shape/ShapeOptions.h"

namespace trekvoz {

// How media/ shapes the songs of a run for the player `settings` describe, conversions made
// at `quality` kbit/s (before the MP3 cap): the tag's settings only with «Исправить теги…»,
// its texts through the program's transliteration with «Теги транслитом».
media::ShapeOptions ShapeOptionsOf(const PlayerSettings& settings, int quality);

}  // namespace trekvoz
