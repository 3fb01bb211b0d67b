#include "tests/media/loudness/Mp3Fixtures.h"

#include <lame.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <random>

extern "C" {
#include <libavutil/crc.h>
}

#include "tests/media/loudness/Mp3Layout.h"

namespace trekvoz::testing {
namespace {

struct LameCloser {
    void operator()(lame_global_flags* lame) const { lame_close(lame); }
};
using Lame = std::unique_ptr<lame_global_flags, LameCloser>;

MPEG_mode LameMode(ChannelMode mode) {
    switch (mode) {
        case ChannelMode::Stereo:
        case ChannelMode::DualChannel:
            return STEREO;
        case ChannelMode::JointStereo:
            return JOINT_STEREO;
        case ChannelMode::Mono:
            break;
    }
    return MONO;
}

Lame OpenLame(const Mp3Spec& spec, int channels) {
    Lame lame(lame_init());
    if (!lame) return nullptr;
    lame_set_in_samplerate(lame.get(), spec.rate);
    lame_set_out_samplerate(lame.get(), spec.rate);
    lame_set_num_channels(lame.get(), channels);
    lame_set_mode(lame.get(), LameMode(spec.mode));
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), spec.kbps);
    lame_set_error_protection(lame.get(), spec.crc ? 1 : 0);
    lame_set_bWriteVbrTag(lame.get(), spec.infoFrame ? 1 : 0);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    lame_set_quality(lame.get(), 7);  // fast: the fixtures' sound quality matters not
    if (lame_init_params(lame.get()) < 0) return nullptr;
    return lame;
}

// LAME writes no dual-channel files: a stereo one is made one by setting its frames' mode bits.
void MakeDualChannel(std::vector<std::uint8_t>& bytes) {
    for (const FrameAt& frame : WalkFrames(bytes)) {
        if (frame.info) continue;
        auto* head = bytes.data() + frame.offset;
        head[3] = static_cast<std::uint8_t>((head[3] & 0x3F) | 0x80);
        if (!frame.crc) continue;
        const AVCRC* table = av_crc_get_table(AV_CRC_16_ANSI);
        std::uint32_t crc = av_crc(table, 0xFFFF, head + 2, 2);
        crc = av_crc(table, crc, head + 6, frame.sideInfoEnd - 6);
        // FFmpeg keeps a CRC of this table with its bytes swapped.
        head[4] = static_cast<std::uint8_t>(crc & 0xFF);
        head[5] = static_cast<std::uint8_t>((crc >> 8) & 0xFF);
    }
}

}  // namespace

std::vector<std::vector<float>> Samples(const Signal& signal, int channels, int rate,
                                        double seconds) {
    const auto count = static_cast<std::size_t>(seconds * rate);
    std::vector<std::vector<float>> samples(static_cast<std::size_t>(channels),
                                            std::vector<float>(count));
    const double level = std::pow(10.0, signal.levelDb / 20);
    std::mt19937 random(signal.seed);
    // Uniform noise of RMS r spans ±r·√3.
    std::uniform_real_distribution<double> noise(-level * std::sqrt(3.0), level * std::sqrt(3.0));
    const double omega = 2 * std::numbers::pi * signal.hz / rate;
    const auto clickSamples = static_cast<std::size_t>(rate / 1000);  // a millisecond
    for (std::size_t n = 0; n < count; ++n) {
        for (auto& channel : samples) {
            double value = 0;
            if (signal.kind == Signal::Kind::Noise) value = noise(random);
            if (signal.kind == Signal::Kind::Sine)
                value = level * std::sin(omega * static_cast<double>(n) + signal.phase);
            if (signal.clickDb && n % static_cast<std::size_t>(rate) < clickSamples)
                value = std::pow(10.0, *signal.clickDb / 20) *
                        std::sin(2 * std::numbers::pi * static_cast<double>(n) * 1000 / rate);
            channel[n] = static_cast<float>(value);
        }
    }
    return samples;
}

std::vector<std::uint8_t> EncodeMp3(const Mp3Spec& spec) {
    const int channels = spec.mode == ChannelMode::Mono ? 1 : 2;
    Lame lame = OpenLame(spec, channels);
    if (!lame) return {};
    const auto samples = Samples(spec.signal, channels, spec.rate, spec.seconds);
    const auto& left = samples.front();
    const auto& right = samples.back();
    constexpr int kBlock = 4608;
    std::vector<std::uint8_t> out;
    std::vector<unsigned char> buffer(kBlock * 5 / 4 + 7200);
    for (std::size_t at = 0; at < left.size(); at += kBlock) {
        const int count = static_cast<int>(std::min<std::size_t>(kBlock, left.size() - at));
        const int made =
            lame_encode_buffer_ieee_float(lame.get(), left.data() + at, right.data() + at, count,
                                          buffer.data(), static_cast<int>(buffer.size()));
        if (made < 0) return {};
        out.insert(out.end(), buffer.begin(), buffer.begin() + made);
    }
    const int flushed =
        lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (flushed < 0) return {};
    out.insert(out.end(), buffer.begin(), buffer.begin() + flushed);
    if (spec.infoFrame) {
        // The Info frame is written first as a placeholder, and complete at the end.
        const std::size_t tag = lame_get_lametag_frame(lame.get(), buffer.data(), buffer.size());
        if (tag == 0 || tag > out.size()) return {};
        std::copy_n(buffer.begin(), tag, out.begin());
    }
    if (spec.mode == ChannelMode::DualChannel) MakeDualChannel(out);
    return out;
}

std::vector<std::uint8_t> EncodeWav(const Signal& signal, int channels, int rate, double seconds) {
    const auto samples = Samples(signal, channels, rate, seconds);
    const auto frames = samples.front().size();
    const auto dataBytes = static_cast<std::uint32_t>(frames * 2 * samples.size());
    std::vector<std::uint8_t> wav;
    const auto text = [&](const char* chars) { wav.insert(wav.end(), chars, chars + 4); };
    const auto little = [&](std::uint32_t value, int bytes) {
        for (int byte = 0; byte < bytes; ++byte)
            wav.push_back(static_cast<std::uint8_t>(value >> (8 * byte)));
    };
    const auto blockAlign = static_cast<std::uint32_t>(2 * channels);
    text("RIFF");
    little(36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    little(16, 4);
    little(1, 2);  // PCM
    little(static_cast<std::uint32_t>(channels), 2);
    little(static_cast<std::uint32_t>(rate), 4);
    little(static_cast<std::uint32_t>(rate) * blockAlign, 4);
    little(blockAlign, 2);
    little(16, 2);
    text("data");
    little(dataBytes, 4);
    for (std::size_t n = 0; n < frames; ++n) {
        for (const auto& channel : samples) {
            const auto value = static_cast<std::int16_t>(std::lround(channel[n] * 32767.0));
            little(static_cast<std::uint16_t>(value), 2);
        }
    }
    return wav;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace trekvoz::testing
