#pragma once

#include <optional>

#include "copy/plan/PlayerSettings.h"

namespace trekvoz {

// «Настроить для плеера…»: the dialog that edits a copy of the player's settings, behind an
// interface so that tests answer it without a modal.
class PlayerSettingsEditor {
  public:
    virtual ~PlayerSettingsEditor() = default;

    // The settings as the user leaves the dialog with «ОК», starting from `settings`; nothing
    // for «Отмена» (and for a dialog closed without an answer).
    virtual std::optional<PlayerSettings> EditPlayerSettings(const PlayerSettings& settings) = 0;
};

}  // namespace trekvoz
