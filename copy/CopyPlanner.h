#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "copy/CopyEnableRule.h"
#include "copy/plan/CopyOptions.h"
#include "core/TrackList.h"
#include "platform/write/DestinationTraits.h"

namespace trekvoz {

// The track list as a plan reads it, copied for the planning worker while the window's list
// goes on changing.
struct ListedTracks {
    struct Entry {
        std::string name;
        std::string sizeText;
        std::string source;
        TrackDetails details;
    };
    std::vector<Entry> entries;
};
std::shared_ptr<const ListedTracks> SnapshotOf(TrackList& tracks);

// What a plan of the next run reads of the window, as it was when the plan was asked for.
struct PlanSnapshot {
    std::string destFolder;  // not empty
    std::string playlistFile;
    bool onlyMp3 = false;
    CopyOptions options;
    std::shared_ptr<const ListedTracks> tracks;
};

// What the planner read of the destination folder itself.
struct DestinationFacts {
    bool exists = false;  // a folder is there
    platform::DestinationTraits traits;
    // Nothing where the destination reports no size (DestinationFreeSpaceMB).
    std::optional<double> freeSpaceMB;

    bool operator==(const DestinationFacts&) const = default;
};

// One answer of the planner. Requests that came while it was busy are answered together.
struct PlanAnswer {
    std::uint64_t upTo = 0;                 // the last request it answers
    bool chosen = false;                    // the first answer on a folder the user chose
    std::optional<DestinationFacts> facts;  // when they were read for this answer
    std::optional<NextRunTotals> totals;    // when the next run was planned for this answer
};

// One planning worker: the plans behind the copy-enable rule, and what they need of the
// destination, made on a thread of its own, so that the window never waits on the card or the
// source disk. The worker keeps what it read of the card (KnownCard) and plans each newer
// snapshot from that; the newest request wins.
//
// A new choice of folder goes to a fresh worker: the one before is let go and stopped through
// its token, and one stuck in a system call (a folder that doesn't answer) is left to end
// alone, answering no more.
class CopyPlanner final {
  public:
    // How long the planner's end waits for its worker.
    static constexpr std::chrono::seconds kEndWait{1};

    // `deliver` gets each answer on the worker's thread, never after the planner is gone.
    using Deliver = std::function<void(const PlanAnswer&)>;
    explicit CopyPlanner(Deliver deliver);
    CopyPlanner(const CopyPlanner&) = delete;
    CopyPlanner& operator=(const CopyPlanner&) = delete;
    // Waits for the worker at most kEndWait, then leaves it to end alone.
    ~CopyPlanner();

    // Each returns the request's number (rising), 0 when there is no folder to plan for.
    // A folder the user chose: whether it is there, what it can do, its free space, its
    // listing and record, and the plan.
    std::uint64_t Choose(PlanSnapshot snapshot);
    // The same for the chosen folder after something wrote to it (a run).
    std::uint64_t ReadAgain(PlanSnapshot snapshot);
    // The plan again for the chosen folder, from what was read of it; supersedes a plan not
    // begun yet.
    std::uint64_t Plan(PlanSnapshot snapshot);
    // The free space again; a folder whose time changed is listed again, and then the plan
    // made again; a folder that was not there is looked for anew. It cancels no plan.
    std::uint64_t Look();
    // No folder chosen any more: the worker is let go.
    void Forget();

    // Plans the newest snapshot again (the looks at the songs changed). Callable from any
    // thread, also once the planner is gone.
    std::function<void()> Replanner() const;
    // The last request's number, from any thread.
    std::uint64_t LastRequest() const;

  private:
    struct Shared;
    class Knowledge;
    static void Serve(const std::shared_ptr<Shared>& shared, std::uint64_t worker);
    // A fresh worker for the snapshot's folder, read anew; the one before let go.
    std::uint64_t StartWorker(PlanSnapshot snapshot, bool chosen);

    std::shared_ptr<Shared> shared_;
    std::jthread worker_;  // the current one; those let go before run detached
};

}  // namespace trekvoz
