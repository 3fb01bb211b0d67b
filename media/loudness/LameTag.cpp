#include "media/loudness/LameTag.h"

#include <algorithm>

#include "media/loudness/Crc16.h"

namespace trekvoz::media::loudness {
namespace {

// LAME's tag: a 9-byte encoder name, then its fields; the ReplayGain ones are the peak
// (4 bytes) and the radio and audiophile gains (2 each).
constexpr std::size_t kReplayGainAt = 11;
constexpr std::size_t kReplayGainBytes = 8;
constexpr std::size_t kMusicCrcAt = 32;
constexpr std::size_t kTagCrcAt = 34;

void StoreBigEndian16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

void RewriteLameTag(std::span<std::uint8_t> frame, std::size_t lameTag,
                    std::optional<std::uint16_t> musicCrc) {
    std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(lameTag + kReplayGainAt),
                kReplayGainBytes, 0);
    if (musicCrc) StoreBigEndian16(frame, lameTag + kMusicCrcAt, *musicCrc);
    StoreBigEndian16(frame, lameTag + kTagCrcAt, LameCrc(0, frame.first(lameTag + kTagCrcAt)));
}

}  // namespace trekvoz::media::loudness
