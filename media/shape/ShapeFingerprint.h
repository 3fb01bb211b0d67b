#pragma once

#include <string>

#include "media/shape/ShapeOptions.h"
#include "media/shape/SongMaking.h"

namespace trekvoz::media {

// A short text that stays the same for the same settings and differs for any change of the
// settings that changes a made song's bytes, for the card's record to tell a song made
// otherwise: "" for a song copied as it is, else e.g. "id3v2.3+id3v1+translit+cover300+level".
//
// What goes in, and only where it shapes the bytes: the player's tag with its ID3v1 tag, its
// transliteration and what is done to its covers; the levelling; for a conversion from another
// rate than 44.1 kHz (`resampled`), «Всегда 44,1 кГц». A conversion's bit rate is not in it:
// the record keeps it beside, as it always has. Without the player's tag a converted song gets
// the converter's own six tags, as before these settings, so a conversion shaped by nothing
// else gives "" and an older record still matches it.
std::string ShapingFingerprint(const ShapeOptions& options, SongMaking making,
                               bool resampled = false);

}  // namespace trekvoz::media
