#include "copy/run/PacedPoster.h"

#include <utility>

namespace trekvoz {

PacedPoster::PacedPoster(std::chrono::milliseconds gap, Hand hand)
    : gap_(gap),
      hand_(std::move(hand)),
      thread_([this](const std::stop_token& stop) { Serve(stop); }) {}

PacedPoster::~PacedPoster() = default;

void PacedPoster::Offer(std::size_t value) {
    {
        const std::lock_guard lock(mutex_);
        waiting_ = value;
    }
    wake_.notify_one();
}

void PacedPoster::Flush() {
    const std::lock_guard lock(mutex_);
    if (waiting_) HandOn();
}

void PacedPoster::Serve(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!wake_.wait(lock, stop, [this] { return waiting_.has_value(); })) return;
        // Until the gap since the last one is over; a Flush() meanwhile took the value.
        const auto due = handedOn_ + gap_;
        if (wake_.wait_until(lock, stop, due, [this] { return !waiting_; })) continue;
        if (stop.stop_requested()) return;
        HandOn();
    }
}

void PacedPoster::HandOn() {
    const std::size_t value = *std::exchange(waiting_, std::nullopt);
    handedOn_ = std::chrono::steady_clock::now();
    hand_(value);
}

}  // namespace trekvoz
