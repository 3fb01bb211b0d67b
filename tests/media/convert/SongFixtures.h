#pragma once

#include <cstdint>
#include <string>

#include "tests/media/convert/SongWriter.h"

namespace trekvoz::testing {

// A song of `seconds` in this muxer and encoder, the rest as SongSpec has it.
SongSpec SongOf(const char* muxer, const char* encoder, double seconds);

// WriteSongFile, with a test failure added when FFmpeg refuses.
bool WriteSong(const std::string& path, const SongSpec& spec);

// Makes the FLAC at `path` claim `samples` in its header, whatever it holds (0: no length).
void ClaimFlacSamples(const std::string& path, std::uint64_t samples);

// A picture of one pixel in PNG: a file FFmpeg reads that holds no sound.
std::string OnePixelPng();

// The samples FFmpeg decodes from a file's audio, delay and padding taken off; -1 on failure.
std::int64_t DecodedSamples(const std::string& path);

}  // namespace trekvoz::testing
