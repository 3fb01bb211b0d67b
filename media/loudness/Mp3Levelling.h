#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>

#include "media/loudness/LevelError.h"
#include "media/loudness/Loudness.h"
#include "media/loudness/Mp3GainEditor.h"

namespace trekvoz::media::loudness {

// The audio of an MP3 file: its bytes between the tags.
struct AudioRange {
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

// Reads `range` of `fd` in stretches, edits each with `editor`, and hands the finished bytes
// to `sink` in order. A sink that returns false ends the walk (as stopped: its caller knows
// why); so does `stop`, tested between stretches.
using StretchSink = std::function<bool(std::span<const std::uint8_t>)>;
LevelExpected<Mp3Facts> EditMp3Audio(int fd, AudioRange range, Mp3GainEditor& editor,
                                     const StretchSink& sink, const std::stop_token& stop = {});

// What levelling an MP3 needs before its first byte is written.
struct Mp3Levelling {
    int steps = 0;
    std::optional<std::uint16_t> musicCrc;  // for LAME's tag: of the levelled audio
    Mp3Facts facts;                         // of the source
};

// Walks the audio once to check its frames and learn their gains, chooses the steps for
// `loudness`, and, for a LAME tag, walks it again to learn the music CRC the steps give.
// Levelling is then one more walk: an editor made from the result, its bytes written.
LevelExpected<Mp3Levelling> PlanMp3Levelling(int fd, AudioRange range, const Loudness& loudness,
                                             const std::stop_token& stop = {});

}  // namespace trekvoz::media::loudness
