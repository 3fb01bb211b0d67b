#include "copy/run/RunPace.h"

#include <algorithm>

namespace trekvoz {

RunPace::RunPace() {
    samples_.push_back({0, 0, 0});
}

void RunPace::Add(double seconds, const RunProgress& progress) {
    const std::uint64_t work = WorkDone(progress);
    samples_.push_back({seconds, std::min(progress.bytes, progress.totalBytes), work});
    workLeft_ = WorkInAll(progress) - work;
    // The oldest sample kept is the last one at or before the window's start.
    while (samples_.size() > 2 && samples_[1].seconds <= seconds - kWindowSeconds)
        samples_.pop_front();
}

std::optional<double> RunPace::Span() const {
    if (samples_.back().seconds < kLeastSeconds) return std::nullopt;
    const double span = samples_.back().seconds - samples_.front().seconds;
    if (span <= 0) return std::nullopt;
    return span;
}

std::optional<double> RunPace::BytesPerSecond() const {
    const std::optional<double> span = Span();
    if (!span) return std::nullopt;
    const std::uint64_t first = samples_.front().written;
    const std::uint64_t last = samples_.back().written;
    // A conversion's real size may have taken the total below what was counted.
    return last > first ? static_cast<double>(last - first) / *span : 0.0;
}

std::optional<double> RunPace::SecondsLeft() const {
    const std::optional<double> span = Span();
    if (!span || workLeft_ == 0) return std::nullopt;
    const std::uint64_t first = samples_.front().work;
    const std::uint64_t last = samples_.back().work;
    if (last <= first) return std::nullopt;
    return static_cast<double>(workLeft_) * *span / static_cast<double>(last - first);
}

}  // namespace trekvoz
