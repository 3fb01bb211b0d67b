#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "copy/run/RunProgress.h"

namespace trekvoz {

// How fast a run goes, from its progress read now and then: the speed of its writing, and the
// time its work (each file written and, checking the card, read back) still takes at the rate
// of that work. Both over the last kWindowSeconds (over the whole run until then for its first
// kWindowSeconds), and neither for the run's first kLeastSeconds, when a few files say little.
class RunPace final {
  public:
    static constexpr double kWindowSeconds = 10;
    static constexpr double kLeastSeconds = 2;

    // The run begins at 0 s with nothing done.
    RunPace();

    // The progress at `seconds` from the run's start, never going back.
    void Add(double seconds, const RunProgress& progress);
    // Bytes written per second.
    std::optional<double> BytesPerSecond() const;
    // The seconds the work left takes at the rate of the work done; nothing while nothing moves.
    std::optional<double> SecondsLeft() const;

  private:
    struct Sample {
        double seconds;
        std::uint64_t written;
        std::uint64_t work;  // WorkDone
    };
    // The seconds between the window's first sample and its last, once they tell a rate.
    std::optional<double> Span() const;

    std::deque<Sample> samples_;
    std::uint64_t workLeft_ = 0;  // at the last sample
};

}  // namespace trekvoz
