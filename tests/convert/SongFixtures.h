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
    int sampleBits = 0;  // 16 or 24 for PCM and FLAC; 0 takes the encoder's first format
    std::vector<std::pair<std::string, std::string>> tags;  // on the container and the stream
    std::size_t coverBytes = 0;                             // an attached picture this large
    // Changes the n-th audio packet before it is written.
    std::function<void(AVPacket& packet, int index)> spoil;
};

// Writes the song; false (with a test failure added) when FFmpeg refuses.
bool WriteSong(const std::string& path, const SongSpec& spec);

// A picture of one pixel in PNG: a file FFmpeg reads that holds no sound.
std::string OnePixelPng();

// The samples FFmpeg decodes from a file's audio, delay and padding taken off; -1 on failure.
std::int64_t DecodedSamples(const std::string& path);

}  // namespace trekvoz::testing
