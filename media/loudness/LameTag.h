#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "media/mp3/InfoFrame.h"

namespace trekvoz::media::loudness {

// For a levelled song: zeroes the tag's ReplayGain fields (peak, radio and audiophile gain),
// which no longer describe it, stores `musicCrc` when given, and recomputes the tag's CRC.
void RewriteLameTag(std::span<std::uint8_t> frame, std::size_t lameTag,
                    std::optional<std::uint16_t> musicCrc);

}  // namespace trekvoz::media::loudness
