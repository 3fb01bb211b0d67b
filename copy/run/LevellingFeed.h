#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "copy/plan/CopyPlan.h"
#include "copy/record/CardRecord.h"
#include "media/loudness/LevelError.h"
#include "media/shape/SongLevelling.h"
#include "platform/system/Mutex.h"

namespace trekvoz {

// The plan's MP3s levelled without re-encoding, measured and planned ahead of the writer on
// threads of their own, as the encoders convert: in plan order, a few songs a thread ahead, so
// that measuring overlaps the card's writing. A song whose source's loudness the card's record
// kept (`before`) is not measured again.
class LevellingFeed final {
  public:
    // `plan` and `before` must outlive the feed; `stop`, the run's, ends every measure.
    LevellingFeed(const CopyPlan& plan, const CardRecord& before, const std::stop_token& stop);
    LevellingFeed(const LevellingFeed&) = delete;
    LevellingFeed& operator=(const LevellingFeed&) = delete;
    ~LevellingFeed();

    // Whether `item` is one the feed levels.
    bool Levels(std::size_t item) const;
    // The levelling of `item`, waited for; nothing after the stop.
    std::optional<media::loudness::LevelExpected<media::LevelledMp3>> Take(std::size_t item);

  private:
    struct Stopper {
        LevellingFeed* feed;
        void operator()() const;
    };

    void Measure();

    const CopyPlan& plan_;
    const CardRecord& before_;
    std::vector<std::size_t> items_;  // the items levelled, in plan order
    std::size_t ahead_ = 0;           // songs measured and not taken, at most
    platform::Mutex mutex_;
    std::condition_variable_any changed_;
    std::size_t next_ GUARDED_BY(mutex_) = 0;   // the next song to measure
    std::size_t taken_ GUARDED_BY(mutex_) = 0;  // songs handed to the writer
    std::map<std::size_t, media::loudness::LevelExpected<media::LevelledMp3>> done_
        GUARDED_BY(mutex_);
    std::stop_source stop_;
    std::optional<std::stop_callback<Stopper>> stopWithTheRun_;
    std::vector<std::jthread> threads_;  // last: they start when everything above is in place
};

}  // namespace trekvoz
