#include "media/loudness/LoudnessMeter.h"

#include <algorithm>
#include <cmath>

namespace trekvoz::media::loudness {

std::optional<LoudnessMeter> LoudnessMeter::Make(int channels, int rate) {
    if (channels < 1 || channels > 2 || rate <= 0) return std::nullopt;
    ebur128_state* state =
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate),
                     EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (state == nullptr) return std::nullopt;
    LoudnessMeter meter(state, channels);
    if (channels == 1 && ebur128_set_channel(state, 0, EBUR128_DUAL_MONO) != EBUR128_SUCCESS)
        return std::nullopt;
    return meter;
}

bool LoudnessMeter::Add(std::span<const float> samples) {
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels_);
    return ebur128_add_frames_float(state_.get(), samples.data(), frames) == EBUR128_SUCCESS;
}

std::optional<Loudness> LoudnessMeter::Result() const {
    Loudness loudness;
    if (ebur128_loudness_global(state_.get(), &loudness.lufs) != EBUR128_SUCCESS ||
        !std::isfinite(loudness.lufs))
        return std::nullopt;
    double peak = 0;
    for (int channel = 0; channel < channels_; ++channel) {
        double channelPeak = 0;
        if (ebur128_true_peak(state_.get(), static_cast<unsigned>(channel), &channelPeak) !=
            EBUR128_SUCCESS)
            return std::nullopt;
        peak = std::max(peak, channelPeak);
    }
    loudness.truePeakDb = 20 * std::log10(peak);
    return loudness;
}

}  // namespace trekvoz::media::loudness
