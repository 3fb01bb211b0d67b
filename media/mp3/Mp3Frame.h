#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace trekvoz::media {

enum class MpegVersion { One, Two, TwoAndAHalf };

// What the four bytes that start an MPEG audio frame say.
struct Mp3Header {
    MpegVersion version = MpegVersion::One;
    int layer = 3;
    bool crc = false;  // a CRC-16 follows the header
    int kbps = 0;      // 0: free format
    int rate = 0;
    bool padded = false;
    int mode = 0;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono

    bool mono() const { return mode == 3; }
    int channels() const { return mono() ? 1 : 2; }
    int granules() const { return version == MpegVersion::One ? 2 : 1; }
    // Layer III only, as the rest below.
    std::size_t frameBytes() const;
    std::size_t sideInfoBytes() const;
    // Header, CRC and side information: the part of a frame the gain lives in.
    std::size_t headBytes() const { return 4 + (crc ? 2 : 0) + sideInfoBytes(); }
    // The same version and rate: the frame belongs to the stream that started with `other`.
    bool SameStream(const Mp3Header& other) const {
        return version == other.version && rate == other.rate;
    }
};

// The largest Layer III frame: 320 kbit/s at 32 kHz, or 160 kbit/s at 8 kHz, padded.
inline constexpr std::size_t kMaxFrameBytes = 1441;

enum class HeaderKind {
    LayerIII,    // a Layer III frame with its bit rate
    FreeFormat,  // Layer III without a bit rate: its frames' length is nowhere written
    OtherLayer,  // MPEG audio Layer I or II
    NoFrame,     // no frame header at all
};

struct HeaderRead {
    HeaderKind kind = HeaderKind::NoFrame;
    Mp3Header header;
};

// Reads a frame header; every field must hold a defined value.
HeaderRead ReadMp3Header(std::span<const std::uint8_t, 4> bytes);

// Where granule `granule`'s fields for `channel` start in the side information, in bits.
int GranuleBit(const Mp3Header& header, int granule, int channel);
inline constexpr int kPart23LengthBits = 12;
inline constexpr int kGlobalGainOffset = 21;  // from the granule's start: after big_values
inline constexpr int kGlobalGainBits = 8;

// Bits counted from the most significant bit of the first byte.
unsigned ReadBits(std::span<const std::uint8_t> bytes, int bit, int count);
void WriteBits(std::span<std::uint8_t> bytes, int bit, int count, unsigned value);

}  // namespace trekvoz::media
