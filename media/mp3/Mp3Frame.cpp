#include "media/mp3/Mp3Frame.h"

#include <array>

namespace trekvoz::media {
namespace {

constexpr std::array<int, 16> kMpeg1Kbps = {0,   32,  40,  48,  56,  64,  80,  96,
                                            112, 128, 160, 192, 224, 256, 320, -1};
constexpr std::array<int, 16> kMpeg2Kbps = {0,  8,  16, 24,  32,  40,  48,  56,
                                            64, 80, 96, 112, 128, 144, 160, -1};
constexpr std::array<int, 4> kMpeg1Rates = {44100, 48000, 32000, -1};

}  // namespace

std::size_t Mp3Header::frameBytes() const {
    // Bytes per frame: samples per frame / 8 × bit rate / rate, and the padding byte.
    const int bytes = (version == MpegVersion::One ? 144000 : 72000) * kbps / rate;
    return static_cast<std::size_t>(bytes) + (padded ? 1 : 0);
}

std::size_t Mp3Header::sideInfoBytes() const {
    if (version == MpegVersion::One) return mono() ? 17 : 32;
    return mono() ? 9 : 17;
}

HeaderRead ReadMp3Header(std::span<const std::uint8_t, 4> bytes) {
    HeaderRead read;
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return read;
    const int versionBits = (bytes[1] >> 3) & 3;
    const int layerBits = (bytes[1] >> 1) & 3;
    const int kbpsIndex = bytes[2] >> 4;
    const int rateIndex = (bytes[2] >> 2) & 3;
    const int emphasis = bytes[3] & 3;
    if (versionBits == 1 || layerBits == 0 || kbpsIndex == 15 || rateIndex == 3 || emphasis == 2)
        return read;

    Mp3Header& header = read.header;
    header.version = versionBits == 3   ? MpegVersion::One
                     : versionBits == 2 ? MpegVersion::Two
                                        : MpegVersion::TwoAndAHalf;
    header.layer = 4 - layerBits;
    header.crc = (bytes[1] & 1) == 0;
    const int divisor = header.version == MpegVersion::One   ? 1
                        : header.version == MpegVersion::Two ? 2
                                                             : 4;
    header.rate = kMpeg1Rates[static_cast<std::size_t>(rateIndex)] / divisor;
    header.padded = (bytes[2] >> 1) & 1;
    header.mode = bytes[3] >> 6;
    const auto& kbps = header.version == MpegVersion::One ? kMpeg1Kbps : kMpeg2Kbps;
    header.kbps = kbps[static_cast<std::size_t>(kbpsIndex)];
    read.kind = header.layer != 3  ? HeaderKind::OtherLayer
                : header.kbps == 0 ? HeaderKind::FreeFormat
                                   : HeaderKind::LayerIII;
    return read;
}

int GranuleBit(const Mp3Header& header, int granule, int channel) {
    // main_data_begin, private_bits, and in MPEG-1 the scale factor selection of each channel;
    // then the fields of each granule and channel, 59 bits in MPEG-1, 63 in MPEG-2.
    const bool mpeg1 = header.version == MpegVersion::One;
    const int channels = header.channels();
    const int start =
        mpeg1 ? 9 + (channels == 1 ? 5 : 3) + 4 * channels : 8 + (channels == 1 ? 1 : 2);
    const int granuleBits = mpeg1 ? 59 : 63;
    return start + (granule * channels + channel) * granuleBits;
}

unsigned ReadBits(std::span<const std::uint8_t> bytes, int bit, int count) {
    unsigned value = 0;
    for (int at = bit; at < bit + count; ++at) {
        const unsigned byte = bytes[static_cast<std::size_t>(at / 8)];
        value = (value << 1) | ((byte >> (7 - at % 8)) & 1);
    }
    return value;
}

void WriteBits(std::span<std::uint8_t> bytes, int bit, int count, unsigned value) {
    for (int at = bit + count - 1; at >= bit; --at, value >>= 1) {
        auto& byte = bytes[static_cast<std::size_t>(at / 8)];
        const auto mask = static_cast<std::uint8_t>(0x80 >> (at % 8));
        byte = static_cast<std::uint8_t>((value & 1) ? byte | mask : byte & ~mask);
    }
}

}  // namespace trekvoz::media
