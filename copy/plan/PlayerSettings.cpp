#include "copy/plan/PlayerSettings.h"

#include "copy/plan/CardNames.h"

namespace trekvoz {

// The dialog offers the lengths the card's names can be cut to.
static_assert(PlayerSettings::kNameLengths.least == kShortestNameLimit);
static_assert(PlayerSettings::kNameLengths.most == kMaxNameLength);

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
