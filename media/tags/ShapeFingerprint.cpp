#include "media/tags/ShapeFingerprint.h"

namespace trekvoz::media {

std::string ShapingFingerprint(const TagShaping& shaping) {
    if (!shaping.playerTag) return {};
    std::string fingerprint = "id3v2.3";
    if (shaping.id3v1) fingerprint += "+id3v1";
    if (shaping.transliterated) fingerprint += "+translit";
    switch (shaping.covers) {
        case CoverShaping::AsTheyAre:
            break;
        case CoverShaping::Shrunk:
            fingerprint += "+cover" + std::to_string(shaping.coverSide);
            break;
        case CoverShaping::Removed:
            fingerprint += "+nocover";
            break;
    }
    return fingerprint;
}

}  // namespace trekvoz::media
