#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "copy/plan/PlayerSettings.h"

namespace trekvoz {

// A ready set of settings for a kind of player, as «Плеер» offers it.
struct PlayerSet {
    std::string_view name;  // as the window shows it
    std::string_view key;   // as the settings file keeps the choice of it
    PlayerSettings settings;
};

// «Как есть» (the first start's: nothing is changed on the way), «Автомагнитола», «Простой
// MP3-плеер» and «Телефон или планшет», in the order «Плеер» lists them.
std::span<const PlayerSet> PlayerSets();

// What «Плеер» shows while the settings match no set.
inline constexpr std::string_view kOwnSetName = "Свой набор";

// The set «Плеер» shows for `settings`, by its place in PlayerSets(): the one last chosen
// (`chosenKey`) while these are its settings, since two sets may make the same songs, else
// the first whose they are; nothing when they are no set's.
std::optional<std::size_t> SetShown(const PlayerSettings& settings, std::string_view chosenKey);

}  // namespace trekvoz
