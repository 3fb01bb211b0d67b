#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace trekvoz::testing {

// An MPEG Layer III frame as the tests find it, apart from the code under test.
struct FrameAt {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool mpeg1 = true;
    int channels = 2;
    bool crc = false;
    int mode = 0;       // the header's channel mode bits
    bool info = false;  // a Xing or Info frame
    // Bit offsets, from the frame's start, of each granule's and channel's part2_3_length;
    // global_gain lies 21 bits further on.
    std::vector<int> granules;
    std::size_t sideInfoEnd = 0;  // from the frame's start
};

// The frames from `from` on, each right after the one before; stops at the first bytes that
// are no Layer III frame header.
std::vector<FrameAt> WalkFrames(std::span<const std::uint8_t> bytes, std::size_t from = 0);

unsigned BitsAt(std::span<const std::uint8_t> bytes, std::size_t bit, int count);
void SetBitsAt(std::span<std::uint8_t> bytes, std::size_t bit, int count, unsigned value);

// Checks that `levelled` is `source` with `steps` added to every global_gain of a granule that
// carries sound, and a protected frame's CRC, the Info frame's LAME tag's ReplayGain fields
// and CRCs changed, and nothing else: every header, every frame size and every other bit
// as they were.
void ExpectOnlyGainsChanged(std::span<const std::uint8_t> source,
                            std::span<const std::uint8_t> levelled, int steps);

// LAME's tag in the Info frame, read by the tests: where it is and its two CRCs checked with
// FFmpeg's CRC over the bytes they cover.
struct LameTagCheck {
    bool found = false;
    bool tagCrcMatches = false;
    bool musicCrcMatches = false;
    bool replayGainZero = false;
};
LameTagCheck CheckLameTag(std::span<const std::uint8_t> file);

}  // namespace trekvoz::testing
