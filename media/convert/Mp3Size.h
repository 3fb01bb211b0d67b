#pragma once

#include <cstdint>

namespace trekvoz::convert {

struct AudioFacts;

// The rate a song is converted at: 32 and 48 kHz stay, unless `always44100`; every other rate
// becomes 44.1 kHz.
int OutputRate(int sourceRate, bool always44100 = false);
// Mono stays mono; two channels or more become stereo.
int OutputChannels(int sourceChannels);

// The frames of a CBR MP3 for `samples` at the output rate: the samples in frames of 1,152, one
// more for LAME's delay and padding, and the LAME/Xing frame.
std::int64_t Mp3Frames(std::int64_t samples);
// Their bytes.
std::int64_t Mp3AudioBytes(std::int64_t samples, int rate, int kbps);

// The size of the converted file's MPEG frames, for the length the look found.
std::int64_t EstimateMp3AudioBytes(const AudioFacts& facts, int kbps, bool always44100 = false);
// The size of the converted file: its frames and its six tags as the converter writes them.
std::int64_t EstimateMp3Bytes(const AudioFacts& facts, int kbps, bool always44100 = false);

}  // namespace trekvoz::convert
