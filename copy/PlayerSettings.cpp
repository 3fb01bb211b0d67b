#include "copy/PlayerSettings.h"

namespace trekvoz {

namespace {

// The settings with every value that nothing reads put back to its first start's.
PlayerSettings WhatCounts(PlayerSettings settings) {
    const PlayerSettings firstStart;
    if (!settings.fixTags) {
        settings.addId3v1 = firstStart.addId3v1;
        settings.tagsInTranslit = firstStart.tagsInTranslit;
    }
    if (settings.covers != PlayerSettings::Covers::Shrink)
        settings.coverSide = firstStart.coverSide;
    if (!settings.limitFilesPerFolder) settings.filesPerFolder = firstStart.filesPerFolder;
    return settings;
}

}  // namespace

bool SameEffect(const PlayerSettings& a, const PlayerSettings& b) {
    return WhatCounts(a) == WhatCounts(b);
}

}  // namespace trekvoz
