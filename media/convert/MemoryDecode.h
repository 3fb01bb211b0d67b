#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "media/convert/AudioProbe.h"

namespace trekvoz::convert {

// How much of an input held in memory is looked at and decoded.
struct MemoryLimits {
    std::int64_t probeBytes = 1 << 20;
    std::int64_t analyzeMicroseconds = 1'000'000;
    double decodeSeconds = 1;  // of wall-clock time
};

// What the look and the decoding gave; nothing when the bytes are no song.
struct MemoryDecoded {
    AudioFacts facts;
    std::int64_t samples = 0;
    std::int64_t refused = 0;
};

// Looks at `bytes` and decodes them as a song on disk would be, within `limits`.
std::optional<MemoryDecoded> DecodeFromMemory(std::span<const std::uint8_t> bytes,
                                              const MemoryLimits& limits);

// The most FFmpeg may allocate at once.
void LimitFfmpegAllocations(std::size_t bytes);

}  // namespace trekvoz::convert
