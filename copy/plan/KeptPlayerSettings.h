#pragma once

#include "copy/plan/PlayerSettings.h"
#include "platform/system/KeptTexts.h"

namespace trekvoz {

using platform::KeptTexts;

// Each setting under its own name, in words a user can read and mend in the file:
// "Covers=shrink", "CoverSide=300".
KeptTexts KeptTextsOf(const PlayerSettings& settings);

// The settings the texts keep; a setting that is not there, or whose text is unknown or out
// of its range, is its first start's.
PlayerSettings PlayerSettingsFrom(const KeptTexts& texts);

}  // namespace trekvoz
