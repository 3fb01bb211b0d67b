#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/PlayerSettingsEditor.h"

namespace trekvoz::testing {

// «Настройки для плеера» for window tests: each opening is answered as prepared, and the
// settings it opened with are recorded. An opening with no prepared answer, or an answer left
// unused, fails the test.
class ScriptedPlayerDialog final : public PlayerSettingsEditor {
  public:
    ScriptedPlayerDialog() = default;
    ScriptedPlayerDialog(const ScriptedPlayerDialog&) = delete;
    ScriptedPlayerDialog& operator=(const ScriptedPlayerDialog&) = delete;
    ~ScriptedPlayerDialog() override {
        EXPECT_TRUE(answers_.empty())
            << answers_.size() << " answers of the player's dialog unused";
    }

    // At the next opening the user changes the settings as `edit` does and presses «ОК».
    void AnswerOk(std::function<void(PlayerSettings&)> edit) {
        answers_.emplace_back([edit = std::move(edit)](PlayerSettings settings) {
            edit(settings);
            return std::optional(settings);
        });
    }
    // At the next opening the user changes the settings as `edit` does and presses «Отмена».
    void AnswerCancel(std::function<void(PlayerSettings&)> edit = [](PlayerSettings&) {}) {
        answers_.emplace_back([edit = std::move(edit)](PlayerSettings settings) {
            edit(settings);
            return std::optional<PlayerSettings>();
        });
    }
    const std::vector<PlayerSettings>& openedWith() const { return openedWith_; }

    std::optional<PlayerSettings> EditPlayerSettings(const PlayerSettings& settings) override {
        openedWith_.push_back(settings);
        if (answers_.empty()) {
            ADD_FAILURE() << "the player's dialog opened with no answer prepared";
            return std::nullopt;
        }
        const auto answer = std::move(answers_.front());
        answers_.pop_front();
        return answer(settings);
    }

  private:
    std::deque<std::function<std::optional<PlayerSettings>(PlayerSettings)>> answers_;
    std::vector<PlayerSettings> openedWith_;
};

}  // namespace trekvoz::testing
