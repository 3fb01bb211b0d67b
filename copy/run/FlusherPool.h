#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <stop_token>
#include <thread>
#include <vector>

#include "copy/run/RunCounters.h"
#include "copy/run/TurnOrder.h"
#include "copy/run/WrapCheck.h"
#include "copy/run/WriteBudget.h"
#include "platform/system/LinkedStop.h"
#include "platform/system/Mutex.h"
#include "platform/write/CardWriter.h"
#include "platform/write/ContentHash.h"
#include "platform/write/CopyError.h"
#include "platform/write/ReplacingFile.h"

namespace trekvoz {

// Puts written copies in place on threads of its own while the worker copies the next
// files: each is flushed to the medium, read back when the run checks the card, renamed over
// its target, closed (so its lock holds until it has its name) and its folder flushed. A
// stop, or a card that loses data it had taken, discards every copy not yet renamed.
// The flushes and read-backs overlap; the renames keep the order of the items, whatever the
// order the copies come in (TurnOrder). A copy flushed before its turn waits for it aside,
// holding no flusher; every item before it is either handed over or passed (Pass()). What is
// on its way to the medium is kept small (WriteBudget), so that a stop never waits long for a
// flush it can't cut short; a flushed copy waiting for its turn counts in it no more.
class FlusherPool final {
  public:
    struct Done {
        std::size_t item = 0;
        platform::CopyResult result;  // GivenUp when discarded
        // In place, the earliest file of the run no longer read back right after it.
        bool cardLostData = false;
    };

    // `stop` is the run's: once requested, what is not yet renamed is discarded. Each copy is
    // read back before its rename when `wrapCheck` says so, and handed to it once in place;
    // the bytes of those read-backs are counted in `counters`.
    FlusherPool(std::stop_token stop, WrapCheck& wrapCheck, RunCounters& counters,
                int flushers = 4);
    FlusherPool(const FlusherPool&) = delete;
    FlusherPool& operator=(const FlusherPool&) = delete;
    // Finishes what was handed over (or discards it after a stop) and ends the flushers.
    ~FlusherPool();

    // How large the worker's next chunk is.
    std::uint64_t ChunkBytes();

    // After the worker wrote `written` more bytes of a file of which `unsettled` may still be
    // on their way to the medium: go on, settle the file's oldest chunk first, or give it up. Waits
    // while the flushers have too much in hand.
    platform::PaceStep Pace(std::uint64_t written, std::uint64_t unsettled);

    // Hands over the copy of `item`, written in full; waits while WriteBudget::kMaxFiles are in
    // flight. False on a stop, the copy then discarded. It takes its name once every earlier item
    // is done.
    bool Hand(std::size_t item, platform::ReplacingFile file, platform::ContentDigest written,
              std::uint64_t unsettled);
    // `item` is done without a copy here: on the card already, failed, put in place by the worker
    // itself or not to be written at all. The items after it no longer wait for it.
    void Pass(std::size_t item);
    // The copies handed over and not yet in place, failed or discarded.
    std::size_t Unplaced();

    // The copies put in place, failed or discarded since the last call.
    std::vector<Done> TakeDone();

    // Waits until every copy handed over is in place, failed or discarded; every item before
    // one handed over must have been handed over or passed by then.
    void Drain();

  private:
    struct Job {
        std::size_t item;
        platform::ReplacingFile file;
        platform::ContentDigest written;
        std::uint64_t unsettled;
    };
    class CheckPace;

    void Flusher();
    // Flushed and read back; a failure is the job's end.
    platform::CopyResult Settle(Job& job);
    // Renamed into place, its turn come.
    Done PutInPlace(Job& job);
    // On the run's stop, or once the card has lost data it had taken.
    bool GivingUp() const { return giveUp_.stop_requested(); }
    // A settled copy whose turn has come, or, giving up, any; the lock is held.
    bool ParkedDue() const REQUIRES(mutex_);

    std::stop_token stop_;  // the run's: it cuts read-backs short too
    WrapCheck& wrapCheck_;
    RunCounters& counters_;
    // The run's stop, or the earliest file no longer read back right: what is not in place
    // yet is given up.
    platform::LinkedStop giveUp_;
    platform::Mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Job> queue_ GUARDED_BY(mutex_);
    TurnOrder<Job> turns_ GUARDED_BY(mutex_);  // the settled copies wait there for their turn
    WriteBudget budget_ GUARDED_BY(mutex_);
    std::vector<Done> done_ GUARDED_BY(mutex_);
    std::size_t unplaced_ GUARDED_BY(mutex_) = 0;  // handed over, not yet done
    bool closing_ GUARDED_BY(mutex_) = false;
    // The flushers hear of the stop: a copy waiting for its turn is then discarded.
    struct Wake {
        FlusherPool* pool;
        void operator()() const;
    };
    std::stop_callback<Wake> wakeOnStop_;
    std::vector<std::jthread> flushers_;  // last: they start when everything above is in place
};

}  // namespace trekvoz
