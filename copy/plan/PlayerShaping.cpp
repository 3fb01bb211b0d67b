#include "copy/plan/PlayerShaping.h"

#include <string>

#include "translit/Translit.h"

namespace trekvoz {
namespace {

media::CoverShaping CoverShapingOf(PlayerSettings::Covers covers) {
    switch (covers) {
        case PlayerSettings::Covers::AsTheyAre:
            break;
        case PlayerSettings::Covers::Shrink:
            return media::CoverShaping::Shrunk;
        case PlayerSettings::Covers::Remove:
            return media::CoverShaping::Removed;
    }
    return media::CoverShaping::AsTheyAre;
}

std::string Transliterated(const std::string& text) {
    return Translit(text);
}

}  // namespace

media::ShapeOptions ShapeOptionsOf(const PlayerSettings& settings, int quality) {
    media::ShapeOptions options;
    options.playerTag = settings.fixTags;
    if (settings.fixTags) {
        options.id3v1 = settings.addId3v1;
        if (settings.tagsInTranslit) options.transliterate = Transliterated;
        options.covers = CoverShapingOf(settings.covers);
        options.coverSide = settings.coverSide;
    }
    options.levelled = settings.levelLoudness;
    options.always44100 = settings.always44100;
    options.mp3CapKbps = settings.mp3CapKbps;
    options.quality = quality;
    return options;
}

}  // namespace trekvoz
