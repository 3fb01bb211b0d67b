#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "media/loudness/LevelError.h"
#include "media/loudness/Loudness.h"
#include "media/loudness/Mp3GainEditor.h"

namespace trekvoz::media::loudness {

// The audio of an MP3 file: its bytes between the tags.
struct AudioRange {
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

// The audio of `range` read from `fd` in stretches and edited by `editor`, handed out front to
// back, for a caller that pulls the bytes (a writer with a buffer of its own).
class EditedMp3Audio final {
  public:
    EditedMp3Audio(int fd, AudioRange range, Mp3GainEditor& editor);
    EditedMp3Audio(const EditedMp3Audio&) = delete;
    EditedMp3Audio& operator=(const EditedMp3Audio&) = delete;

    // The next edited bytes, valid until the next call; empty once the whole range has been
    // handed out. A range that ends before its audio does, or a frame the editor refuses, fails.
    LevelExpected<std::span<const std::uint8_t>> Next();
    // What the walk found: once the last bytes have been handed out.
    const std::optional<Mp3Facts>& facts() const { return facts_; }

  private:
    int fd_;
    Mp3GainEditor& editor_;
    std::int64_t at_;
    std::int64_t left_;
    std::vector<std::uint8_t> buffer_;
    std::size_t given_ = 0;  // of the buffer's front, handed out by the last call
    std::size_t held_ = 0;   // after that: the start of a frame the last stretch cut
    std::optional<Mp3Facts> facts_;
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
