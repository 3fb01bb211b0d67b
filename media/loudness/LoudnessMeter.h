#pragma once

#include <ebur128.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "media/loudness/Loudness.h"

namespace trekvoz::media::loudness {

// libebur128's measure of integrated loudness and true peak, over interleaved frames of one
// or two channels. One channel is counted as played on two speakers (dual mono), as a mono
// song is.
class LoudnessMeter final {
  public:
    // Nothing when libebur128 takes neither the shape nor the memory.
    static std::optional<LoudnessMeter> Make(int channels, int rate);

    // `samples` holds whole frames, channels interleaved.
    bool Add(std::span<const float> samples);
    // Nothing when all of it was below the measure's gate: silence, as far as loudness goes.
    std::optional<Loudness> Result() const;

  private:
    struct Destroy {
        void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
    };
    LoudnessMeter(ebur128_state* state, int channels) : state_(state), channels_(channels) {}

    std::unique_ptr<ebur128_state, Destroy> state_;
    int channels_;
};

}  // namespace trekvoz::media::loudness
