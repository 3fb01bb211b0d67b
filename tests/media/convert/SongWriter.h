#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct AVPacket;

namespace trekvoz::testing {

// A song for a test to write with FFmpeg's own encoders and muxers: noise-like, not silence.
struct SongSpec {
    const char* muxer = "flac";
    const char* encoder = "flac";
    int rate = 44100;
    int channels = 2;
    double seconds = 1;
    std::uint32_t seed = 12345;  // of the noise: songs of other seeds differ in every sample
    int sampleBits = 0;          // 16 or 24 for PCM and FLAC; 0 takes the encoder's first format
    std::vector<std::pair<std::string, std::string>> tags;  // on the container and the stream
    std::size_t coverBytes = 0;                             // an attached picture this large
    std::int64_t bitRate = 0;  // bit/s, for an encoder that takes one; 0: the encoder's default
    int vbrQuality = -1;       // LAME's VBR quality, 0 (best) to 9; -1: a constant bit rate
    bool infoFrame = true;     // the mp3 muxer's Xing or Info frame first
    // Changes the n-th audio packet before it is written.
    std::function<void(AVPacket& packet, int index)> spoil;
};

// Writes the song with FFmpeg's own encoder and muxer; false when FFmpeg refuses. Shared by the
// tests and the conversion benchmark, so it knows nothing of a test framework.
bool WriteSongFile(const std::string& path, const SongSpec& spec);

}  // namespace trekvoz::testing
