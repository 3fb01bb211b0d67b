#pragma once

#include "media/loudness/Loudness.h"

namespace trekvoz::media::loudness {

// One step of an MP3's global_gain: 1.5 dB, 2^(1/4) in amplitude.
inline constexpr double kStepDb = 1.5;

// The steps that bring a song of `loudness` nearest `target` without its true peak passing
// full scale (it scales with the gain), within the steps its global_gain fields allow.
int Mp3GainSteps(const Loudness& loudness, int fewestSteps, int mostSteps,
                 double target = kTargetLufs);

// A lossy encoder's output overshoots its input's peaks; EBU R128 leaves 1 dB for that.
inline constexpr double kConversionCeilingDb = -1;

// The gain, in amplitude, for the decoded samples of a song of `loudness` before the encoder:
// to `target`, and lower where the true peak would pass the ceiling.
double ConversionGain(const Loudness& loudness, double target = kTargetLufs);

}  // namespace trekvoz::media::loudness
