#include "media/convert/Mp3Size.h"

#include <algorithm>
#include <cmath>

#include "media/convert/AudioProbe.h"
#include "media/convert/Mp3Muxer.h"

namespace trekvoz::convert {

int OutputRate(int sourceRate, bool always44100) {
    const bool kept = !always44100 && (sourceRate == 32000 || sourceRate == 48000);
    return kept ? sourceRate : 44100;
}

int OutputChannels(int sourceChannels) {
    return sourceChannels == 1 ? 1 : 2;
}

std::int64_t Mp3Frames(std::int64_t samples) {
    constexpr std::int64_t kFrameSamples = 1152;
    // Measured with Debian's LAME through FFmpeg: LAME's delay and padding (1,105 samples) never
    // fit in the frames the samples leave, so they take one frame more; no samples give no
    // audio frame at all. The LAME/Xing frame comes first.
    return samples == 0 ? 1 : (samples + kFrameSamples - 1) / kFrameSamples + 2;
}

std::int64_t Mp3AudioBytes(std::int64_t samples, int rate, int kbps) {
    // A frame holds 144,000 × kbit/s ÷ rate bytes on average; padding slots make up the fraction.
    return (Mp3Frames(samples) * 144000 * kbps + rate - 1) / rate;
}

std::int64_t EstimateMp3AudioBytes(const AudioFacts& facts, int kbps, bool always44100) {
    const int rate = OutputRate(facts.sampleRate, always44100);
    // A header may claim any length. 10^7 s (115 days) is more than a card takes at any rate,
    // and far from overflowing the byte count.
    constexpr double kLongestSeconds = 1e7;
    const double seconds =
        std::isnan(facts.seconds) ? 0 : std::clamp(facts.seconds, 0.0, kLongestSeconds);
    const auto samples = static_cast<std::int64_t>(std::llround(seconds * rate));
    return Mp3AudioBytes(samples, rate, kbps);
}

std::int64_t EstimateMp3Bytes(const AudioFacts& facts, int kbps, bool always44100) {
    return EstimateMp3AudioBytes(facts, kbps, always44100) +
           Id3TagBytes(facts.tags, OutputRate(facts.sampleRate, always44100),
                       OutputChannels(facts.channels), kbps);
}

}  // namespace trekvoz::convert
