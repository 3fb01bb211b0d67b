#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "convert/ConvertToMp3.h"

namespace trekvoz::convert {

// The cores this process may run on (its CPU affinity: a container's or taskset's share of
// the machine), at least one.
unsigned UsableCores();

// Converts songs on every core: one encoder per thread, at a lower priority than the window's,
// starting the songs in their order. Finished songs wait in their staging files, at most
// `waitingPerEncoder` per encoder, until the writer takes them, in whatever order they end.
class EncoderPool final {
  public:
    struct Done {
        std::size_t index;  // into the sources given
        ConvertExpected<ConvertedSong> song;
    };

    // Starts at once. `progress` is told on the encoders' threads, with the song's index.
    EncoderPool(std::vector<std::string> sources, ConvertOptions options,
                unsigned encoders = UsableCores(), std::size_t waitingPerEncoder = 2,
                std::function<void(std::size_t, const ConvertProgress&)> progress = {});
    EncoderPool(const EncoderPool&) = delete;
    EncoderPool& operator=(const EncoderPool&) = delete;
    // Stops every encoder and waits for them; songs not taken are discarded.
    ~EncoderPool();

    // The next song to end, converted or failed; nothing once every song has been taken, or
    // after the stop.
    std::optional<Done> Next();
    // The song `index`, once it has ended; nothing after the stop. Songs are taken in their
    // order this way, or by Next(), not both.
    std::optional<Done> Take(std::size_t index);
    // Ends every conversion between two packets. Callable from any thread.
    void Stop();

    unsigned encoders() const { return static_cast<unsigned>(threads_.size()); }

  private:
    void Encode(const std::stop_token& stop);
    // Hands over a waiting song; the lock held.
    Done Hand(std::map<std::size_t, Done>::iterator waiting);

    const std::vector<std::string> sources_;
    const ConvertOptions options_;
    const std::size_t maxWaiting_;
    const std::function<void(std::size_t, const ConvertProgress&)> progress_;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::size_t next_ = 0;                 // the next song to start
    std::size_t taken_ = 0;                // songs handed to the writer
    std::map<std::size_t, Done> waiting_;  // finished, not yet taken
    std::stop_source stop_;
    std::vector<std::jthread> threads_;
};

}  // namespace trekvoz::convert
