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
        // After a quiet while it goes at once, from here: the first of a burst is never lost.
        if (std::chrono::steady_clock::now() >= handedOn_ + gap_) {
            HandOn();
            return;
        }
    }
    wake_.notify_one();
}

void PacedPoster::Flush() {
    const std::lock_guard lock(mutex_);
    if (waiting_) HandOn();
}

void PacedPoster::Serve(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        if (!wake_.wait(lock, stop, [this] { return waiting_.has_value(); })) return;
        // Until the gap since the last one is over, however that one went: an Offer() or a
        // Flush() meanwhile may have handed on and begun a new gap, so it is looked at again.
        if (const auto due = handedOn_ + gap_; std::chrono::steady_clock::now() < due) {
            wake_.wait_until(lock, stop, due, [this] { return !waiting_; });
            continue;
        }
        HandOn();
    }
}

void PacedPoster::HandOn() {
    const std::size_t value = *std::exchange(waiting_, std::nullopt);
    handedOn_ = std::chrono::steady_clock::now();
    hand_(value);
}

}  // namespace trekvoz
