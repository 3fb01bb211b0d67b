#include "copy/CopyPlanner.h"

#include <atomic>
#include <condition_variable>
#include <stop_token>
#include <utility>

#include "copy/KnownCard.h"
#include "copy/plan/FreeSpaceMB.h"
#include "platform/system/FileSystem.h"
#include "platform/system/FreeSpace.h"
#include "platform/system/Mutex.h"

namespace trekvoz {

namespace {

// The requests not taken by the worker yet, merged: the newest snapshot, and what else is to
// be read before it is planned.
struct Work {
    bool anew = false;    // everything about the folder read: it is new to the worker
    bool chosen = false;  // and the user chose it
    bool look = false;    // the free space and the folders' times again
    bool replan = false;  // the looks at the songs changed
    std::optional<PlanSnapshot> snapshot;
    std::uint64_t upTo = 0;  // the last request merged in; 0: nothing to do
};

DestinationFacts ReadDestination(const std::string& folder) {
    DestinationFacts facts;
    facts.exists = platform::DirectoryExists(folder);
    // A folder not there has no space to give.
    facts.freeSpaceMB = 0;
    if (!facts.exists) return facts;
    facts.traits = platform::DestinationTraitsOf(folder);
    facts.freeSpaceMB = DestinationFreeSpaceMB(folder, facts.traits);
    return facts;
}

void Fill(TrackList& list, const ListedTracks& listed) {
    for (const ListedTracks::Entry& entry : listed.entries) {
        list.NameQueue.Add(entry.name);
        list.SizeQueue.Add(entry.sizeText);
        list.SourceQueue.Add(entry.source);
        list.Details.push_back(entry.details);
    }
}

}  // namespace

std::shared_ptr<const ListedTracks> SnapshotOf(TrackList& tracks) {
    auto listed = std::make_shared<ListedTracks>();
    listed->entries.reserve(static_cast<std::size_t>(tracks.Count()));
    tracks.ForEachEntry([&](const TrackEntry& entry) {
        listed->entries.push_back({entry.name, entry.sizeText, entry.source, *entry.details});
    });
    return listed;
}

struct CopyPlanner::Shared {
    platform::Mutex mutex;
    std::condition_variable_any wake;   // work came, or the worker was let go
    std::condition_variable_any ended;  // a worker's thread is returning
    // The one that takes work and answers; 0: none.
    std::uint64_t worker GUARDED_BY(mutex) = 0;
    std::uint64_t workers GUARDED_BY(mutex) = 0;  // made so far
    std::size_t running GUARDED_BY(mutex) = 0;    // worker threads not returned yet
    Work pending GUARDED_BY(mutex);
    std::stop_source job GUARDED_BY(mutex);  // the current worker's jobs'
    Deliver deliver GUARDED_BY(mutex);       // empty once the planner is gone
    std::atomic<std::uint64_t> requested = 0;

    // The current worker let go.
    void LetGo() REQUIRES(mutex) {
        job.request_stop();
        job = std::stop_source();
        worker = 0;
        pending = Work();
        wake.notify_all();
    }

    // Merges a request into the pending work; 0 when no worker is there to take it.
    std::uint64_t Request(const std::function<void(Work&)>& add) {
        const platform::MutexLock lock(mutex);
        if (worker == 0) return 0;
        add(pending);
        pending.upTo = ++requested;
        wake.notify_all();
        return pending.upTo;
    }
};

// What one worker knows: the destination's facts, its folders as read (KnownCard), the newest
// snapshot and the track list made from it.
class CopyPlanner::Knowledge final {
  public:
    PlanAnswer Do(Work work, const std::stop_token& stop) {
        PlanAnswer answer;
        answer.upTo = work.upTo;
        answer.chosen = work.chosen;
        bool plan = work.replan || work.snapshot.has_value();
        if (work.snapshot) snapshot_ = std::move(work.snapshot);
        const std::string& folder = snapshot_->destFolder;
        if (work.anew || (work.look && !facts_->exists)) {
            facts_ = ReadDestination(folder);
            card_ = KnownCard(facts_->exists ? platform::AllocationUnit(folder) : 1);
            plan = true;
        } else if (work.look) {
            facts_->freeSpaceMB = DestinationFreeSpaceMB(folder, facts_->traits);
            if (card_.ForgetChanged()) plan = true;
        }
        if (work.anew || work.look) answer.facts = facts_;
        if (plan && !stop.stop_requested()) answer.totals = Totals(stop);
        return answer;
    }

  private:
    std::optional<NextRunTotals> Totals(const std::stop_token& stop) {
        const PlanSnapshot& snapshot = *snapshot_;
        // A tick keeps the list: it is copied again only when it changed.
        if (listed_ != snapshot.tracks) {
            state_.Tracks.emplace();
            Fill(state_.tracks(), *snapshot.tracks);
            listed_ = snapshot.tracks;
        }
        state_.DestFolder = snapshot.destFolder;
        state_.PlaylistFile = snapshot.playlistFile;
        state_.OnlyMp3 = snapshot.onlyMp3;
        state_.Destination = facts_->traits;
        return TotalsOfNextRun(state_, snapshot.options, card_, stop);
    }

    std::optional<PlanSnapshot> snapshot_;
    std::optional<DestinationFacts> facts_;
    KnownCard card_;
    ProgramState state_;
    std::shared_ptr<const ListedTracks> listed_;  // what state_'s track list was made from
};

CopyPlanner::CopyPlanner(Deliver deliver) : shared_(std::make_shared<Shared>()) {
    shared_->deliver = std::move(deliver);
}

CopyPlanner::~CopyPlanner() {
    platform::MutexLock lock(shared_->mutex);
    shared_->deliver = nullptr;
    shared_->LetGo();
    const bool ended = shared_->ended.wait_for(
        lock, kEndWait, [this]() REQUIRES(shared_->mutex) { return shared_->running == 0; });
    lock.unlock();
    // Stuck in a system call: it ends on its own, holding only what it shares with no one.
    if (!ended && worker_.joinable()) worker_.detach();
}

std::uint64_t CopyPlanner::Choose(PlanSnapshot snapshot) {
    return StartWorker(std::move(snapshot), true);
}

std::uint64_t CopyPlanner::ReadAgain(PlanSnapshot snapshot) {
    return StartWorker(std::move(snapshot), false);
}

std::uint64_t CopyPlanner::StartWorker(PlanSnapshot snapshot, bool chosen) {
    std::uint64_t worker = 0;
    std::uint64_t request = 0;
    {
        const platform::MutexLock lock(shared_->mutex);
        shared_->LetGo();
        worker = shared_->worker = ++shared_->workers;
        shared_->pending.anew = true;
        shared_->pending.chosen = chosen;
        shared_->pending.snapshot = std::move(snapshot);
        request = shared_->pending.upTo = ++shared_->requested;
        ++shared_->running;
    }
    // The one before ends once its job does, answering no more.
    if (worker_.joinable()) worker_.detach();
    worker_ = std::jthread([shared = shared_, worker] { Serve(shared, worker); });
    return request;
}

std::uint64_t CopyPlanner::Plan(PlanSnapshot snapshot) {
    return shared_->Request([&](Work& work) { work.snapshot = std::move(snapshot); });
}

std::uint64_t CopyPlanner::Look() {
    return shared_->Request([](Work& work) { work.look = true; });
}

void CopyPlanner::Forget() {
    {
        const platform::MutexLock lock(shared_->mutex);
        shared_->LetGo();
    }
    if (worker_.joinable()) worker_.detach();
}

std::function<void()> CopyPlanner::Replanner() const {
    return [weak = std::weak_ptr(shared_)] {
        if (const std::shared_ptr<Shared> shared = weak.lock())
            shared->Request([](Work& work) { work.replan = true; });
    };
}

std::uint64_t CopyPlanner::LastRequest() const {
    return shared_->requested;
}

void CopyPlanner::Serve(const std::shared_ptr<Shared>& shared, std::uint64_t worker) {
    {
        Knowledge knowledge;
        for (;;) {
            Work work;
            std::stop_token stop;
            {
                platform::MutexLock lock(shared->mutex);
                shared->wake.wait(lock, [&]() REQUIRES(shared->mutex) {
                    return shared->worker != worker || shared->pending.upTo != 0;
                });
                if (shared->worker != worker) break;
                work = std::exchange(shared->pending, Work());
                stop = shared->job.get_token();
            }
            const PlanAnswer answer = knowledge.Do(std::move(work), stop);
            const platform::MutexLock lock(shared->mutex);
            if (shared->worker == worker && shared->deliver) shared->deliver(answer);
        }
    }
    // Counted as ended once what it knew is gone too.
    const platform::MutexLock lock(shared->mutex);
    --shared->running;
    shared->ended.notify_all();
}

}  // namespace trekvoz
