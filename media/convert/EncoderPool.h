#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/convert/ConvertToMp3.h"
#include "platform/system/Mutex.h"

namespace trekvoz::convert {

// The cores this process may run on (its CPU affinity: a container's or taskset's share of
// the machine), at least one.
unsigned UsableCores();

// Converts songs on every core: one encoder per thread, at a lower priority than the window's,
// starting the songs in their order. Finished songs wait in their staging files, on disk, until
// the writer takes them, in whatever order they end; an encoder starts a song only while the
// songs not yet taken, its own included, stay within `waitingPerEncoder` per encoder. The song
// the writer waits for has always been started: the songs before it have all been taken.
class EncoderPool final {
  public:
    struct Done {
        std::size_t index;  // into the sources given
        ConvertExpected<ConvertedSong> song;
    };
    // Told on the encoders' threads, with the song's index.
    using Progress = std::function<void(std::size_t, const ConvertProgress&)>;
    using Ended = std::function<void(std::size_t, const ConvertExpected<ConvertedSong>&)>;

    // Starts at once. `progress` hears how far each song has come, `ended` of its end, just
    // before the writer may take it.
    EncoderPool(std::vector<SongSource> sources, ConvertOptions options,
                unsigned encoders = UsableCores(), std::size_t waitingPerEncoder = 2,
                Progress progress = {}, Ended ended = {});
    EncoderPool(const EncoderPool&) = delete;
    EncoderPool& operator=(const EncoderPool&) = delete;
    // Stops every encoder and waits for them; songs not taken are discarded.
    ~EncoderPool();

    // The next song to end, converted or failed; nothing once every song has been taken, or
    // after the stop.
    std::optional<Done> Next();
    // The song `index`, once it has ended; nothing after the stop.
    std::optional<Done> Take(std::size_t index);
    // Of the songs ended and not yet taken, the earliest; nothing when none is. Does not wait.
    std::optional<std::size_t> FirstEnded();
    // Ends every conversion between two packets, and every wait of Next() and Take(). Callable
    // from any thread.
    void Stop();

    unsigned encoders() const { return static_cast<unsigned>(threads_.size()); }

  private:
    void Encode();
    // Hands over a waiting song.
    Done Hand(std::map<std::size_t, Done>::iterator waiting) REQUIRES(mutex_);

    const std::vector<SongSource> sources_;
    const ConvertOptions options_;
    const std::size_t maxWaiting_;
    const Progress progress_;
    const Ended ended_;

    platform::Mutex mutex_;
    std::condition_variable_any changed_;
    std::size_t next_ GUARDED_BY(mutex_) = 0;                 // the next song to start
    std::size_t taken_ GUARDED_BY(mutex_) = 0;                // songs handed to the writer
    std::map<std::size_t, Done> waiting_ GUARDED_BY(mutex_);  // finished, not yet taken
    std::stop_source stop_;              // the one stop of encoders and writer alike
    std::vector<std::jthread> threads_;  // last: they start when everything above is in place
};

}  // namespace trekvoz::convert
