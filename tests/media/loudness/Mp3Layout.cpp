#include "tests/media/loudness/Mp3Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <string_view>

extern "C" {
#include <libavutil/crc.h>
}

namespace trekvoz::testing {
namespace {

constexpr std::array<int, 16> kMpeg1Kbps = {0,   32,  40,  48,  56,  64,  80,  96,
                                            112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<int, 16> kMpeg2Kbps = {0,  8,  16, 24,  32,  40,  48,  56,
                                            64, 80, 96, 112, 128, 144, 160, 0};
constexpr std::array<int, 3> kMpeg1Rates = {44100, 48000, 32000};

bool TextAt(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text) {
    return at + text.size() <= bytes.size() &&
           std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int byte = 0; byte < count; ++byte)
        value = value << 8 | bytes[at + static_cast<std::size_t>(byte)];
    return value;
}

// Where LAME's tag starts in an Xing or Info frame: after the Xing header and its fields. LAME
// puts that header where an unprotected frame's side information would end.
std::optional<std::size_t> LameTagAt(std::span<const std::uint8_t> file, const FrameAt& frame) {
    for (const std::size_t xing : {frame.sideInfoEnd - (frame.crc ? 2u : 0u), frame.sideInfoEnd}) {
        const std::size_t at = frame.offset + xing;
        if (!TextAt(file, at, "Xing") && !TextAt(file, at, "Info")) continue;
        const std::uint32_t flags = BigEndian(file, at + 4, 4);
        std::size_t tag = at + 8;
        for (const auto& [flag, bytes] : {std::pair{1u, 4u}, {2u, 4u}, {4u, 100u}, {8u, 4u}})
            if (flags & flag) tag += bytes;
        return tag;
    }
    return std::nullopt;
}

}  // namespace

unsigned BitsAt(std::span<const std::uint8_t> bytes, std::size_t bit, int count) {
    unsigned value = 0;
    for (std::size_t at = bit; at < bit + static_cast<std::size_t>(count); ++at)
        value = value << 1 | ((bytes[at / 8] >> (7 - at % 8)) & 1u);
    return value;
}

void SetBitsAt(std::span<std::uint8_t> bytes, std::size_t bit, int count, unsigned value) {
    for (int index = 0; index < count; ++index) {
        const std::size_t at = bit + static_cast<std::size_t>(index);
        const unsigned one = (value >> (count - 1 - index)) & 1u;
        const auto mask = static_cast<std::uint8_t>(0x80u >> (at % 8));
        bytes[at / 8] =
            static_cast<std::uint8_t>(one ? bytes[at / 8] | mask : bytes[at / 8] & ~mask);
    }
}

std::vector<FrameAt> WalkFrames(std::span<const std::uint8_t> bytes, std::size_t from) {
    std::vector<FrameAt> frames;
    for (std::size_t at = from; at + 4 <= bytes.size();) {
        const auto* head = bytes.data() + at;
        const int version = (head[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        const int layer = (head[1] >> 1) & 3;    // 1: Layer III
        const int kbpsIndex = head[2] >> 4;
        const int rateIndex = (head[2] >> 2) & 3;
        if (head[0] != 0xFF || (head[1] & 0xE0) != 0xE0 || version == 1 || layer != 1 ||
            kbpsIndex == 0 || kbpsIndex == 15 || rateIndex == 3)
            break;
        FrameAt frame;
        frame.offset = at;
        frame.mpeg1 = version == 3;
        const int rate = kMpeg1Rates[static_cast<std::size_t>(rateIndex)] >> (version == 3   ? 0
                                                                              : version == 2 ? 1
                                                                                             : 2);
        const int kbps =
            (frame.mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[static_cast<std::size_t>(kbpsIndex)];
        const int length = (frame.mpeg1 ? 144000 : 72000) * kbps / rate + ((head[2] >> 1) & 1);
        frame.length = static_cast<std::size_t>(length);
        frame.mode = head[3] >> 6;
        frame.channels = frame.mode == 3 ? 1 : 2;
        frame.crc = (head[1] & 1) == 0;
        const bool mono = frame.channels == 1;
        const std::size_t sideStart = frame.crc ? 6 : 4;
        frame.sideInfoEnd = sideStart + (frame.mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
        // main_data_begin, private bits, scale factor selection; then each granule and channel.
        int bit = static_cast<int>(sideStart * 8) +
                  (frame.mpeg1 ? 9 + (mono ? 5 : 3) + 4 * frame.channels : 8 + (mono ? 1 : 2));
        for (int granule = 0; granule < (frame.mpeg1 ? 2 : 1); ++granule) {
            for (int channel = 0; channel < frame.channels; ++channel) {
                frame.granules.push_back(bit);
                bit += frame.mpeg1 ? 59 : 63;
            }
        }
        frame.info = frames.empty() && (LameTagAt(bytes, frame) || TextAt(bytes, at + 36, "VBRI"));
        frames.push_back(frame);
        at += frame.length;
    }
    return frames;
}

void ExpectOnlyGainsChanged(std::span<const std::uint8_t> source,
                            std::span<const std::uint8_t> levelled, int steps) {
    ASSERT_EQ(source.size(), levelled.size());
    const auto before = WalkFrames(source);
    const auto after = WalkFrames(levelled);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.size(), after.size()) << "the frames the levelled file holds";
    std::vector<std::uint8_t> mayChange(source.size());  // per byte, the bits that may differ
    std::ostringstream wrongGains;
    int wrong = 0;
    for (std::size_t index = 0; index < before.size(); ++index) {
        const FrameAt& frame = before[index];
        ASSERT_EQ(frame.offset, after[index].offset) << "frame " << index;
        ASSERT_EQ(frame.length, after[index].length) << "frame " << index;
        if (frame.info) {
            if (const auto tag = LameTagAt(source, frame)) {
                std::fill_n(mayChange.begin() + static_cast<std::ptrdiff_t>(*tag + 11), 8, 0xFF);
                std::fill_n(mayChange.begin() + static_cast<std::ptrdiff_t>(*tag + 32), 4, 0xFF);
            }
            continue;
        }
        for (const int granule : frame.granules) {
            const std::size_t bit = frame.offset * 8 + static_cast<std::size_t>(granule);
            const bool carries = BitsAt(source, bit, 12) != 0;
            const auto gain = static_cast<int>(BitsAt(source, bit + 21, 8));
            const auto levelledGain = static_cast<int>(BitsAt(levelled, bit + 21, 8));
            if (levelledGain != gain + (carries ? steps : 0) && wrong++ < 3)
                wrongGains << " frame " << index << ": " << gain << " became " << levelledGain;
            SetBitsAt(mayChange, bit + 21, 8, 0xFF);
        }
        if (frame.crc) mayChange[frame.offset + 4] = mayChange[frame.offset + 5] = 0xFF;
    }
    EXPECT_EQ(wrong, 0) << "global_gain not moved by " << steps << ":" << wrongGains.str();
    std::size_t otherBits = 0;
    for (std::size_t at = 0; at < source.size(); ++at)
        if ((source[at] ^ levelled[at]) & ~mayChange[at]) ++otherBits;
    EXPECT_EQ(otherBits, 0u) << "bytes changed beside the gains and CRCs";
}

LameTagCheck CheckLameTag(std::span<const std::uint8_t> file) {
    LameTagCheck check;
    const auto frames = WalkFrames(file);
    if (frames.empty() || !frames.front().info) return check;
    const auto tag = LameTagAt(file, frames.front());
    if (!tag) return check;
    check.found = true;
    const AVCRC* table = av_crc_get_table(AV_CRC_16_ANSI_LE);
    check.tagCrcMatches = av_crc(table, 0, file.data(), *tag + 34) == BigEndian(file, *tag + 34, 2);
    const std::size_t music = frames.front().length;
    const std::size_t end = frames.back().offset + frames.back().length;
    check.musicCrcMatches =
        av_crc(table, 0, file.data() + music, end - music) == BigEndian(file, *tag + 32, 2);
    check.replayGainZero = std::all_of(file.begin() + static_cast<std::ptrdiff_t>(*tag + 11),
                                       file.begin() + static_cast<std::ptrdiff_t>(*tag + 19),
                                       [](std::uint8_t byte) { return byte == 0; });
    return check;
}

}  // namespace trekvoz::testing
