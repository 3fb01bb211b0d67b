#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace trekvoz {

// Hands on the newest of a stream of values at most once every `gap`, on a thread of its own:
// a value that comes sooner waits for the gap's end, and one that a newer value overtook
// meanwhile is never handed on. So the window hears of a run's progress at a pace it can
// follow, however fast the files go, and always hears of the last one.
class PacedPoster final {
  public:
    using Hand = std::function<void(std::size_t value)>;

    // `hand` is called on the caller's thread of Offer() after a quiet while and of Flush(),
    // else on the poster's own thread; never two at once.
    PacedPoster(std::chrono::milliseconds gap, Hand hand);
    PacedPoster(const PacedPoster&) = delete;
    PacedPoster& operator=(const PacedPoster&) = delete;
    // A value still waiting is dropped.
    ~PacedPoster();

    // Callable from any thread.
    void Offer(std::size_t value);
    // A value still waiting is handed on now, so that what the caller hands on next comes
    // after it.
    void Flush();

  private:
    void Serve(const std::stop_token& stop);
    // Under the lock, with a value waiting.
    void HandOn();

    const std::chrono::milliseconds gap_;
    const Hand hand_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<std::size_t> waiting_;
    std::chrono::steady_clock::time_point handedOn_{};  // when hand_ was last called
    std::jthread thread_;  // last: it starts when everything above is in place
};

}  // namespace trekvoz
