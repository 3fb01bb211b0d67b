#pragma once

#include <string>

namespace trekvoz::media {

// What is done to a song's covers when its tag is made for the player.
enum class CoverShaping { AsTheyAre, Shrunk, Removed };

// The settings that shape the bytes of a tagged song.
struct TagShaping {
    bool playerTag = false;  // the ID3v2.3 tag; the rest only matters with it
    bool id3v1 = false;
    bool transliterated = false;
    CoverShaping covers = CoverShaping::AsTheyAre;
    int coverSide = 500;  // the longest side of a shrunk cover, in pixels
};

// A short text that stays the same for the same settings and differs for any change that
// changes the bytes, for the card's record to tell a song made otherwise: "" for a song copied
// as it is, else e.g. "id3v2.3+id3v1+translit+cover300".
std::string ShapingFingerprint(const TagShaping& shaping);

}  // namespace trekvoz::media
