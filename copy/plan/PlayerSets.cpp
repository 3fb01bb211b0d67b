#include "copy/plan/PlayerSets.h"

#include <algorithm>
#include <iterator>

namespace trekvoz {

namespace {

using Covers = PlayerSettings::Covers;
using PlaylistFormat = PlayerSettings::PlaylistFormat;
using PathStyle = PlayerSettings::PathStyle;

constexpr PlayerSet kSets[] = {
    {"Как есть", "as-is", {}},
    {"Автомагнитола",
     "car",
     {.fixTags = true,
      .addId3v1 = true,
      .covers = Covers::Shrink,
      .coverSide = 300,
      .limitFilesPerFolder = true,
      .filesPerFolder = 255,
      .nameLength = 64,
      .playlistFormat = PlaylistFormat::M3u,
      .pathStyle = PathStyle::FromPlaylistBackslash,
      .always44100 = true,
      .levelLoudness = true}},
    {"Простой MP3-плеер",
     "simple-player",
     {.fixTags = true,
      .addId3v1 = true,
      .covers = Covers::Shrink,
      .coverSide = 500,
      .playlistFormat = PlaylistFormat::M3u8,
      .always44100 = true}},
    // A phone plays what the desktop plays: tags and covers as they are, no limits.
    {"Телефон или планшет", "phone", {}},
};

}  // namespace

std::span<const PlayerSet> PlayerSets() {
    return kSets;
}

std::optional<std::size_t> SetShown(const PlayerSettings& settings, std::string_view chosenKey) {
    const auto isTheirs = [&](const PlayerSet& set) { return SameEffect(set.settings, settings); };
    const auto chosen = std::ranges::find(kSets, chosenKey, &PlayerSet::key);
    const auto* shown = chosen != std::end(kSets) && isTheirs(*chosen)
                            ? chosen
                            : std::ranges::find_if(kSets, isTheirs);
    if (shown == std::end(kSets)) return std::nullopt;
    return static_cast<std::size_t>(shown - std::begin(kSets));
}

}  // namespace trekvoz
