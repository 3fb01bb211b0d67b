#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trekvoz::testing {

enum class ChannelMode { Stereo, JointStereo, DualChannel, Mono };

// What a fixture sounds like: uniform noise (each channel its own) of an RMS level, or a sine
// of a peak level; optionally with a loud click every second.
struct Signal {
    enum class Kind { Noise, Sine, Silence };
    Kind kind = Kind::Noise;
    double levelDb = -20;  // dBFS: the noise's RMS, the sine's peak
    double hz = 997;
    double phase = 0;                              // of the sine, in radians
    std::optional<double> clickDb = std::nullopt;  // the clicks' peak, dBFS
    std::uint32_t seed = 1;
};

// Planar samples of `signal`, one vector per channel.
std::vector<std::vector<float>> Samples(const Signal& signal, int channels, int rate,
                                        double seconds);

// An MP3 made with LAME's own library, which FFmpeg's wrapper can't make protected.
struct Mp3Spec {
    int rate = 44100;  // 32, 44.1, 48 kHz: MPEG-1; half: MPEG-2; a quarter: MPEG-2.5
    ChannelMode mode = ChannelMode::JointStereo;
    int kbps = 192;
    bool crc = false;
    bool infoFrame = true;  // LAME's Info frame with its tag, first
    double seconds = 6;
    Signal signal = {};
};

// The file's bytes; a dual-channel file is a stereo one with its frames' mode bits set
// (LAME writes none), and then a protected frame's CRC made anew with FFmpeg's CRC.
std::vector<std::uint8_t> EncodeMp3(const Mp3Spec& spec);

// A WAV file of 16-bit samples, channels interleaved.
std::vector<std::uint8_t> EncodeWav(const Signal& signal, int channels, int rate, double seconds);

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace trekvoz::testing
