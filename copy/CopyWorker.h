#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "copy/CardCheck.h"
#include "copy/CardRecord.h"
#include "copy/CopyPlan.h"
#include "copy/PlanPlaylists.h"
#include "platform/system/CopyError.h"
#include "platform/system/FileCopy.h"

namespace trekvoz {

class FlusherPool;

// How a run ended.
struct RunOutcome {
    std::vector<ItemOutcome> items;  // one per plan item
    // The failures of single items, in the order they came, with their causes.
    std::vector<std::pair<std::size_t, platform::CopyError>> failures;
    struct Stop {
        std::size_t item = 0;  // the item whose failure ended the run
        platform::CopyError error;
    };
    std::optional<Stop> stop;  // a failure that ended the run
    // The user stopped the run before it was through: some files were left uncopied.
    bool stopped = false;
    // The playlists that could not be brought in line with the card, when they needed it.
    std::optional<PlaylistsNotUpdated> playlistsNotUpdated;
    std::uint64_t copiedBytes = 0;  // of the files copied, as read
    // Of every file begun, those given up after a stop too: what the card took meanwhile.
    std::uint64_t writtenBytes = 0;
    double seconds = 0;        // from the worker's start to its end
    double waitedSeconds = 0;  // of those, while the user read a failure's message
    CardCheckOutcome check;    // what reading the files back from the card found
    // Why the card's record could not be written, when it could not.
    std::optional<platform::CopyError> recordNotWritten;
};

// How far a run has got; read while it copies.
struct RunProgress {
    std::size_t file = 0;     // the number of the file being copied, from 1; 0 before the first
    std::size_t files = 0;    // that the run copies (not those on the card already)
    std::uint64_t bytes = 0;  // of theirs written so far
    std::uint64_t totalBytes = 0;  // of theirs in all, at their size in the plan
    // Reading each file back from the card: it counts as much again, and how much of it has
    // been read back so far.
    bool checking = false;
    std::uint64_t readBackBytes = 0;
};

// What the worker tells of its run. Called on the worker's thread, in this order: for each
// item copied its start and, if it fails, its failure; then the end, once.
class CopyProgress {
  public:
    virtual ~CopyProgress() = default;
    virtual void ItemStarted(std::size_t item) = 0;
    // A failure of this item alone; the worker waits for GoOn() before the next one.
    virtual void ItemFailed(std::size_t item, const platform::CopyError& error) = 0;
    virtual void Finished(RunOutcome outcome) = 0;
};

// Runs a plan on a thread of its own, one file at a time, handing each written file to a
// pool of flushers (FlusherPool) while it copies the next; an item counts as copied once it
// is renamed into place, and the run ends once every flush has. Until a rename has proven
// that the card takes them, and on a card that does not, each file is put in place before
// the next is begun.
//
// A failure that the card or the source's medium would repeat for every file ends the run;
// so does the user's stop, between two chunks of a file. Either way the run ends with the
// playlists rewritten to list only what is on the card, should that differ from the plan.
class CopyWorker final {
  public:
    // Starts at once. `plan`, `before` (the card's record when the run began) and `progress`
    // must outlive the worker. `playlist`: the name of the playlist file, for the record.
    CopyWorker(const CopyPlan& plan, platform::CardWriter writer, const CardRecord& before,
               std::string playlist, CopyProgress& progress);
    CopyWorker(const CopyWorker&) = delete;
    CopyWorker& operator=(const CopyWorker&) = delete;
    // Stops the run and waits for its end.
    ~CopyWorker();

    // The failure of the last item has been seen: go on with the next.
    void GoOn();
    // The user's stop: the file being copied is given up at once, and with it whatever has
    // not taken its name yet. Callable from any thread, any number of times.
    void Stop();
    RunProgress Progress() const;

  private:
    class ItemPace;

    void Run(const std::stop_token& stop);
    // The items in order, until the end or a stop.
    void CopyItems(const std::stop_token& stop, FlusherPool& pool, RunOutcome& outcome);
    // Copies one item; false when the run ends with it.
    bool CopyItem(std::size_t index, const std::stop_token& stop, FlusherPool& pool,
                  RunOutcome& outcome);
    // Takes in what the flushers have done; false when the run ends with it. `tell`: whether
    // single failures get their message (not once the run is ending anyway).
    bool TakeDone(FlusherPool& pool, const std::stop_token& stop, RunOutcome& outcome, bool tell);
    // Records an item's failure; false when the run ends with it.
    bool Failed(std::size_t index, const platform::CopyError& error, const std::stop_token& stop,
                RunOutcome& outcome, bool tell);
    // Waits for GoOn() or a stop; false on a stop.
    bool WaitToGoOn(const std::stop_token& stop, RunOutcome& outcome);
    // The card lost data it had taken, seen after the item's check: the run ends.
    static void CardLostData(std::size_t index, RunOutcome& outcome);
    // At the end: the run's files read again, those spoiled since removed and failed.
    void FailDamaged(const std::stop_token& stop, RunOutcome& outcome);
    // The card's record brought in line with what the run left on the card.
    void WriteRecord(RunOutcome& outcome);

    const CopyPlan& plan_;
    platform::CardWriter writer_;
    const CardRecord& before_;
    const std::string playlist_;
    CopyProgress& progress_;
    CardCheck check_;
    std::atomic<std::uint64_t> readBack_{0};
    const PlanTotals totals_;
    std::vector<std::uint64_t> itemBytes_;  // written of each item, as read
    std::uint64_t takenBytes_ = 0;          // by the card: every try, files given up too
    std::uint64_t bytesBefore_ = 0;         // the planned bytes of the items copied before this one
    std::atomic<std::size_t> file_{0};
    std::atomic<std::uint64_t> bytes_{0};
    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool goOn_ = false;
    std::jthread thread_;  // last: it starts when everything above is in place
};

}  // namespace trekvoz
