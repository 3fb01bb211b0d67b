#include "media/loudness/LevelGain.h"

#include <algorithm>
#include <cmath>

namespace trekvoz::media::loudness {
namespace {

// A peak exactly at the limit is still within it: a little slack for the arithmetic.
constexpr double kSlackDb = 1e-9;

// A whole count of steps as an int: far more than any field allows either way.
int WholeSteps(double steps) {
    if (std::isnan(steps)) return 0;
    return static_cast<int>(std::clamp(steps, -1000.0, 1000.0));
}

}  // namespace

int Mp3GainSteps(const Loudness& loudness, int fewestSteps, int mostSteps, double target) {
    const int nearest = WholeSteps(std::nearbyint((target - loudness.lufs) / kStepDb));
    const int belowClipping = WholeSteps(std::floor((-loudness.truePeakDb + kSlackDb) / kStepDb));
    return std::clamp(std::min(nearest, belowClipping), fewestSteps,
                      std::max(fewestSteps, mostSteps));
}

double ConversionGain(const Loudness& loudness, double target) {
    const double db = std::min(target - loudness.lufs, kConversionCeilingDb - loudness.truePeakDb);
    return std::pow(10.0, db / 20);
}

}  // namespace trekvoz::media::loudness
