#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "copy/CopyPlan.h"
#include "copy/PlanPlaylists.h"
#include "platform/system/CopyError.h"
#include "platform/system/FileCopy.h"

namespace trekvoz {

// How a run ended.
struct RunOutcome {
    std::vector<ItemOutcome> items;  // one per plan item
    struct Stop {
        std::size_t item = 0;  // the item whose failure ended the run
        platform::CopyError error;
    };
    std::optional<Stop> stop;  // nothing for a run that went through the whole plan
    // The playlists that could not be brought in line with the card, when they needed it.
    std::optional<PlaylistsNotUpdated> playlistsNotUpdated;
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

// Runs a plan on a thread of its own, one file at a time, each flushed before the next. A
// failure that the card or the source's medium would repeat for every file ends the run; it
// ends with the playlists rewritten to list only what is on the card, should that differ
// from the plan.
class CopyWorker final {
  public:
    // Starts at once. `plan` and `progress` must outlive the worker.
    CopyWorker(const CopyPlan& plan, platform::CardWriter writer, CopyProgress& progress);
    CopyWorker(const CopyWorker&) = delete;
    CopyWorker& operator=(const CopyWorker&) = delete;
    // Asks the run to stop after the file it is copying, and waits for it.
    ~CopyWorker();

    // The failure of the last item has been seen: go on with the next.
    void GoOn();

  private:
    void Run(const std::stop_token& stop);
    // Waits for GoOn() or a stop; false on a stop.
    bool WaitToGoOn(const std::stop_token& stop);

    const CopyPlan& plan_;
    platform::CardWriter writer_;
    CopyProgress& progress_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool goOn_ = false;
    std::jthread thread_;  // last: it starts when everything above is in place
};

}  // namespace trekvoz
