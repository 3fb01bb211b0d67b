#include "convert/Mp3Size.h"

#include <cmath>

#include "convert/AudioProbe.h"
#include "convert/Mp3Muxer.h"

namespace trekvoz::convert {

int OutputRate(int sourceRate) {
    return sourceRate == 32000 || sourceRate == 48000 ? sourceRate : 44100;
}

int OutputChannels(int sourceChannels) {
    return sourceChannels == 1 ? 1 : 2;
}

std::int64_t Mp3AudioBytes(std::int64_t samples, int rate, int kbps) {
    constexpr std::int64_t kDelayAndPadding = 1105;
    constexpr std::int64_t kFrameSamples = 1152;
    const std::int64_t frames =
        (samples + kDelayAndPadding + kFrameSamples - 1) / kFrameSamples + 1;
    // A frame holds 144,000 × kbit/s ÷ rate bytes on average; padding slots make up the fraction.
    return (frames * 144000 * kbps + rate - 1) / rate;
}

std::int64_t EstimateMp3Bytes(const AudioFacts& facts, int kbps) {
    const int rate = OutputRate(facts.sampleRate);
    const auto samples = static_cast<std::int64_t>(std::llround(facts.seconds * rate));
    return Mp3AudioBytes(samples, rate, kbps) +
           Id3TagBytes(facts.tags, rate, OutputChannels(facts.channels), kbps);
}

}  // namespace trekvoz::convert
