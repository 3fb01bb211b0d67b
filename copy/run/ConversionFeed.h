#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "copy/plan/CopyPlan.h"
#include "copy/run/RunCounters.h"
#include "media/convert/ConvertToMp3.h"
#include "media/convert/EncoderPool.h"

namespace trekvoz {

// The plan's conversions, started in its order on every core (EncoderPool) as the run
// begins, and handed on to the writer by their items of the plan.
class ConversionFeed final {
  public:
    // A song converted, or failed, and its item.
    struct Converted {
        std::size_t item = 0;
        convert::ConvertExpected<convert::ConvertedSong> song;
    };
    // How far the conversion of an item has come; told on the encoders' threads.
    using Converting = std::function<void(std::size_t item, const convert::ConvertProgress&)>;

    // Starts the plan's conversions, if it has any; `counters` hears of the end of each.
    // `plan` and `counters` must outlive the feed. `stop`, the run's, ends every conversion.
    ConversionFeed(const CopyPlan& plan, RunCounters& counters, Converting converting,
                   const std::stop_token& stop);

    // The earliest item whose song has ended and is not taken yet; does not wait.
    std::optional<std::size_t> FirstEnded();
    // The next song to end, waited for; nothing once every song has been taken, after the
    // stop, or with no conversion at all.
    std::optional<Converted> Next();
    // The song of `item`, waited for; nothing after the stop.
    std::optional<Converted> Take(std::size_t item);

  private:
    struct StopEncoders {
        convert::EncoderPool* encoders;
        void operator()() const { encoders->Stop(); }
    };

    std::optional<Converted> ItemOf(std::optional<convert::EncoderPool::Done> done) const;

    std::vector<std::size_t> songOf_;  // per item: its song in encoders_
    std::vector<std::size_t> itemOf_;  // per song in encoders_: its item
    std::optional<convert::EncoderPool> encoders_;
    // Ends every conversion between two packets, and every wait for one; gone before the
    // encoders are.
    std::optional<std::stop_callback<StopEncoders>> stopEncoders_;
};

}  // namespace trekvoz
