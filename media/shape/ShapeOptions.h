#pragma once

#include <functional>
#include <string>

namespace trekvoz::media {

// What is done to a song's covers when its tag is made for the player.
enum class CoverShaping { AsTheyAre, Shrunk, Removed };

// Maps a tag's text for the player (the program's transliteration); given by the caller, since
// media/ knows nothing of transliteration.
using TextMap = std::function<std::string(const std::string&)>;

// How the songs of a run are made for the player, as media/ sees it: the copy side maps its
// player settings to this. A default-made value changes nothing.
struct ShapeOptions {
    bool playerTag = false;  // one ID3v2.3 tag a player reads; the three below only with it
    bool id3v1 = false;
    TextMap transliterate{};  // every tag text through it; empty for none
    CoverShaping covers = CoverShaping::AsTheyAre;
    int coverSide = 500;  // the longest side of a shrunk cover, in pixels

    bool levelled = false;  // every song to the same loudness
    // What an MP3 source is converted for: a rate other than 44.1 kHz, an average bit rate
    // above the cap (kbit/s; 0 for none).
    bool always44100 = false;
    int mp3CapKbps = 0;
    int quality = 192;  // the kbit/s of a conversion as the user chose them, before the cap

    // The kbit/s a conversion is made at: the smaller of the quality and the cap.
    int ConversionKbps() const;
};

}  // namespace trekvoz::media
