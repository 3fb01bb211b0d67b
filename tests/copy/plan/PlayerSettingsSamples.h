#pragma once

#include <vector>

#include "copy/plan/PlayerSettings.h"

namespace trekvoz::testing {

// Settings with every number at one end of its range and every choice other than the first
// start's, values that nothing reads among them: what survives these survives any.
inline std::vector<PlayerSettings> SettingsAtTheirRangesEnds() {
    using Covers = PlayerSettings::Covers;
    using PlaylistFormat = PlayerSettings::PlaylistFormat;
    using PathStyle = PlayerSettings::PathStyle;
    return {
        {.addId3v1 = true,
         .tagsInTranslit = true,
         .covers = Covers::Remove,
         .coverSide = 100,
         .limitFilesPerFolder = true,
         .filesPerFolder = 10,
         .nameLength = 16,
         .playlistFormat = PlaylistFormat::Pls,
         .pathStyle = PathStyle::FromRootBackslash,
         .mp3CapKbps = 128},
        {.fixTags = true,
         .covers = Covers::Shrink,
         .coverSide = 1000,
         .filesPerFolder = 9999,
         .nameLength = 255,
         .playlistFormat = PlaylistFormat::Wpl,
         .always44100 = true,
         .mp3CapKbps = 256,
         .levelLoudness = true},
    };
}

}  // namespace trekvoz::testing
