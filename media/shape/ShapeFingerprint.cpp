#include "media/shape/ShapeFingerprint.h"

#include <string_view>

namespace trekvoz::media {
namespace {

void Add(std::string& fingerprint, std::string_view step) {
    if (!fingerprint.empty()) fingerprint += '+';
    fingerprint += step;
}

void AddTagSteps(std::string& fingerprint, const ShapeOptions& options) {
    if (!options.playerTag) return;
    Add(fingerprint, "id3v2.3");
    if (options.id3v1) Add(fingerprint, "id3v1");
    if (options.transliterate) Add(fingerprint, "translit");
    switch (options.covers) {
        case CoverShaping::AsTheyAre:
            break;
        case CoverShaping::Shrunk:
            Add(fingerprint, "cover" + std::to_string(options.coverSide));
            break;
        case CoverShaping::Removed:
            Add(fingerprint, "nocover");
            break;
    }
}

}  // namespace

std::string ShapingFingerprint(const ShapeOptions& options, SongMaking making, bool resampled) {
    if (making == SongMaking::AsItIs) return {};
    std::string fingerprint;
    AddTagSteps(fingerprint, options);
    if (options.levelled) Add(fingerprint, "level");
    if (making == SongMaking::Converted && resampled && options.always44100)
        Add(fingerprint, "44100");
    return fingerprint;
}

}  // namespace trekvoz::media
