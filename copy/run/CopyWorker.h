#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "copy/plan/CopyPlan.h"
#include "copy/record/CardRecord.h"
#include "copy/run/ConversionFeed.h"
#include "copy/run/CopyProgress.h"
#include "copy/run/LevellingFeed.h"
#include "copy/run/MadeForPlayer.h"
#include "copy/run/RunCounters.h"
#include "copy/run/RunOutcome.h"
#include "copy/run/RunProgress.h"
#include "copy/run/SourceHashes.h"
#include "copy/run/WrapCheck.h"
#include "platform/system/LinkedStop.h"
#include "platform/system/Mutex.h"
#include "platform/write/CardWriter.h"
#include "platform/write/CopyError.h"

namespace trekvoz {

class FlusherPool;

// Runs a plan on a thread of its own, one file at a time, handing each written file to a
// pool of flushers (FlusherPool) while it copies the next; an item counts as copied once it
// is renamed into place, and the run ends once every flush has. Songs the player can't play
// are converted meanwhile, in plan order, on every core (EncoderPool). The worker writes
// whichever file is ready first (a copy at once, a conversion once its encoder is done), the
// earliest in plan order of those; the renames keep plan order. Until a rename has proven
// that the card takes them, and on a card that does not, each file is put in place before
// the next is begun, in plan order. While kMostWaitingForTurn copies wait for an earlier item
// to take its name, the worker writes the earliest item next, waiting for its encoder if it
// must: that one always goes on, having been started before every later song.
//
// An ending failure (EndsTheRun) ends the run at its file; the user's stop ends it between two
// chunks of a file, which is given up. Either way the run ends as RunEnding says: with the
// playlists rewritten to list only what is on the card, should that differ from the plan,
// and the card's record written. Checking the card, each file is read back before its rename,
// the earliest one's head after each, and every file by samples at the end (WrapCheck).
class CopyWorker final {
  public:
    static constexpr std::size_t kMostWaitingForTurn = 32;

    // Starts at once. `plan`, `before` (the card's record when the run began) and `progress`
    // must outlive the worker. `playlist`: the name of the playlist file, for the record.
    // `stop`: the run's, the user's stop.
    CopyWorker(const CopyPlan& plan, platform::CardWriter writer, const CardRecord& before,
               std::string playlist, CopyProgress& progress, const std::stop_token& stop = {});
    CopyWorker(const CopyWorker&) = delete;
    CopyWorker& operator=(const CopyWorker&) = delete;
    // Stops the run as the user's stop does, and waits for its end.
    ~CopyWorker();

    // The failure of the last item has been seen: go on with the next.
    void GoOn();
    // As the user's stop does: the file being copied is given up at once, and with it
    // whatever has not taken its name yet. Callable from any thread, any number of times.
    void Stop();
    RunProgress Progress() const;

  private:
    class ItemPace;
    // What an item's result means for the run.
    enum class ItemEnd { Copied, Failed, GivenUp, EndsTheRun };

    // The item to write next, and its conversion when already taken from the encoders.
    struct NextFile {
        std::size_t index;
        std::optional<ConversionFeed::Converted> converted;
    };

    void Run(const std::stop_token& stop);
    // The items, until the end, a stop or an ending failure.
    void CopyItems(const std::stop_token& stop, FlusherPool& pool, RunOutcome& outcome);
    // Waits for a conversion when nothing else is left; nothing once every item is done with,
    // or on the stop.
    std::optional<NextFile> NextToWrite(FlusherPool& pool);
    void CopyItem(NextFile next, const std::stop_token& stop, FlusherPool& pool,
                  RunOutcome& outcome);
    // The bytes made for the player of an item shaped so; nothing for one copied as it is.
    platform::CopyExpected<std::optional<MadeForPlayer>> MakeForPlayer(
        std::size_t index, const std::optional<ConversionFeed::Converted>& converted,
        const std::stop_token& stop, RunOutcome& outcome);
    // A Move: its file renamed from where it is into its new folder.
    void MoveItem(std::size_t index, const std::stop_token& stop, RunOutcome& outcome);
    // The writer is done with `index`, whether or not it went to the flushers.
    void Handled(std::size_t index, FlusherPool& pool, bool handedOver = false);
    // Takes in what the flushers have done.
    void TakeDone(FlusherPool& pool, const std::stop_token& stop, RunOutcome& outcome);
    // An item's copy is over, one way or another: its result recorded, and a failure of its
    // own shown while the run goes on.
    void ItemDone(std::size_t index, const platform::CopyResult& result,
                  const std::stop_token& stop, RunOutcome& outcome);
    // The one place an item's result goes into the outcome.
    ItemEnd Record(std::size_t index, const platform::CopyResult& result, RunOutcome& outcome);
    // Has the failure shown to the user; waits until it has been seen, or for the user's stop.
    void AskToGoOn(std::size_t index, const platform::CopyError& error, const std::stop_token& stop,
                   RunOutcome& outcome);

    const CopyPlan& plan_;
    platform::CardWriter writer_;
    const CardRecord& before_;
    const std::string playlist_;
    CopyProgress& progress_;
    WrapCheck wrapCheck_;
    RunCounters counters_;
    std::vector<std::uint64_t> itemBytes_;       // written of each item, as read
    std::vector<bool> handled_;                  // per item: done with by the writer
    std::size_t earliest_ = 0;                   // the first item not handled
    std::size_t nextCopy_ = 0;                   // the first copy (no conversion) not handled
    std::uint64_t takenBytes_ = 0;               // by the card: every try, files given up too
    std::optional<ConversionFeed> conversions_;  // while the files are written
    std::optional<LevellingFeed> levelling_;     // so too
    // With the read-back off: the sources hashed for the record off the copy's path.
    std::unique_ptr<SourceHashes> sourceHashes_;
    platform::Mutex mutex_;
    std::condition_variable_any wake_;
    bool goOn_ GUARDED_BY(mutex_) = false;
    platform::LinkedStop stop_;  // the run's, or the worker's own end
    std::jthread thread_;        // last: it starts when everything above is in place
};

}  // namespace trekvoz
