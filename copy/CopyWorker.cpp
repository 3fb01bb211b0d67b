#include "copy/CopyWorker.h"

#include <algorithm>
#include <chrono>

#include "copy/CopyMessages.h"
#include "copy/FlusherPool.h"

namespace trekvoz {

using platform::CopyCause;
using platform::CopyError;

// The pace of one item's copy: counts its bytes for the progress, and lets the pool hold it
// back or stop it.
class CopyWorker::ItemPace final : public platform::CopyPace {
  public:
    ItemPace(CopyWorker& worker, FlusherPool& pool, std::uint64_t plannedSize,
             std::uint64_t& written)
        : worker_(worker), pool_(pool), plannedSize_(plannedSize), written_(written) {}

    void Began() override { written_ = 0; }

    std::uint64_t ChunkBytes() override { return pool_.ChunkBytes(); }

    platform::PaceStep Wrote(std::uint64_t written, std::uint64_t unsettled) override {
        written_ += written;
        worker_.takenBytes_ += written;
        unsettled_ = unsettled;
        // A source that grew meanwhile counts no further than its planned size.
        worker_.bytes_.store(worker_.bytesBefore_ + std::min(written_, plannedSize_));
        return pool_.Pace(written, unsettled);
    }

    std::uint64_t unsettled() const { return unsettled_; }

  private:
    CopyWorker& worker_;
    FlusherPool& pool_;
    const std::uint64_t plannedSize_;
    std::uint64_t& written_;
    std::uint64_t unsettled_ = 0;
};

CopyWorker::CopyWorker(const CopyPlan& plan, platform::CardWriter writer, CopyProgress& progress)
    : plan_(plan),
      writer_(writer),
      progress_(progress),
      totals_(ToCopy(plan)),
      itemBytes_(plan.items.size(), 0),
      thread_([this](const std::stop_token& stop) { Run(stop); }) {}

// The thread's own end asks it to stop and joins it; a wait for GoOn() ends on that too.
CopyWorker::~CopyWorker() = default;

void CopyWorker::GoOn() {
    {
        const std::lock_guard lock(mutex_);
        goOn_ = true;
    }
    wake_.notify_all();
}

void CopyWorker::Stop() {
    thread_.request_stop();
}

RunProgress CopyWorker::Progress() const {
    return {file_.load(), totals_.files, bytes_.load(), totals_.bytes};
}

bool CopyWorker::WaitToGoOn(const std::stop_token& stop, RunOutcome& outcome) {
    const auto asked = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    const bool going = wake_.wait(lock, stop, [this] { return goOn_; });
    goOn_ = false;
    outcome.waitedSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    return going;
}

void CopyWorker::Run(const std::stop_token& stop) {
    const auto started = std::chrono::steady_clock::now();
    RunOutcome outcome;
    outcome.items.assign(plan_.items.size(), ItemOutcome::NotReached);
    {
        FlusherPool pool(stop);
        CopyItems(stop, pool, outcome);
        pool.Drain();
        const bool ending = outcome.stop || stop.stop_requested();
        (void)TakeDone(pool, stop, outcome, /*tell=*/!ending);
    }
    bool leftByTheStop = false;
    for (std::size_t index = 0; index < plan_.items.size(); ++index) {
        const PlanItem& item = plan_.items[index];
        if (item.action == PlanAction::CopiedEarlier)
            outcome.items[index] = outcome.items[item.copiedBy];
        leftByTheStop = leftByTheStop || (item.action == PlanAction::Copy &&
                                          outcome.items[index] == ItemOutcome::NotReached);
    }
    const bool givenUpForTheStop = std::ranges::any_of(outcome.failures, [](const auto& failure) {
        return failure.second.cause == CopyCause::Stopped;
    });
    outcome.stopped = !outcome.stop && (leftByTheStop || givenUpForTheStop);
    outcome.playlistsNotUpdated = BringPlaylistsInLine(plan_, outcome.items, writer_);
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    outcome.writtenBytes = takenBytes_;
    progress_.Finished(std::move(outcome));
}

void CopyWorker::CopyItems(const std::stop_token& stop, FlusherPool& pool, RunOutcome& outcome) {
    for (std::size_t index = 0; index < plan_.items.size(); ++index) {
        if (!TakeDone(pool, stop, outcome, /*tell=*/true) || stop.stop_requested()) return;
        switch (plan_.items[index].action) {
            case PlanAction::AlreadyOnCard:
                outcome.items[index] = ItemOutcome::AlreadyThere;
                break;
            case PlanAction::CopiedEarlier:
                break;  // as its first item ends, seen at the end
            case PlanAction::Copy:
                if (!CopyItem(index, stop, pool, outcome)) return;
                break;
        }
    }
}

bool CopyWorker::CopyItem(std::size_t index, const std::stop_token& stop, FlusherPool& pool,
                          RunOutcome& outcome) {
    const PlanItem& item = plan_.items[index];
    file_.fetch_add(1);
    progress_.ItemStarted(index);
    ItemPace pace(*this, pool, item.size, itemBytes_[index]);
    std::optional<std::uint64_t> device;
    if (item.stamp) device = item.stamp->device;
    bool goingOn = true;
    if (writer_.RenamesProven()) {
        platform::Expected<platform::ReplacingFile> written =
            writer_.CopyUncommitted(item.source, item.targetPath, device, pace);
        goingOn = written.ok() ? pool.Hand(index, std::move(*written), pace.unsettled())
                               : Failed(index, written.error(), stop, outcome, /*tell=*/true);
    } else {
        const platform::CopyResult copied =
            writer_.Copy(item.source, item.targetPath, device, &pace);
        if (copied.ok()) {
            outcome.items[index] = ItemOutcome::Copied;
            outcome.copiedBytes += itemBytes_[index];
        } else {
            goingOn = Failed(index, copied.error(), stop, outcome, /*tell=*/true);
        }
    }
    bytesBefore_ += item.size;
    bytes_.store(bytesBefore_);
    return goingOn;
}

bool CopyWorker::TakeDone(FlusherPool& pool, const std::stop_token& stop, RunOutcome& outcome,
                          bool tell) {
    bool goingOn = true;
    for (const FlusherPool::Done& done : pool.TakeDone()) {
        if (done.result.ok()) {
            outcome.items[done.item] = ItemOutcome::Copied;
            outcome.copiedBytes += itemBytes_[done.item];
        } else {
            goingOn =
                Failed(done.item, done.result.error(), stop, outcome, tell && goingOn) && goingOn;
        }
    }
    return goingOn;
}

bool CopyWorker::Failed(std::size_t index, const CopyError& error, const std::stop_token& stop,
                        RunOutcome& outcome, bool tell) {
    if (error.cause == CopyCause::Stopped) {
        // Given up for the stop: no failure, unless the old file went before it (a card that
        // can't rename).
        if (error.oldTargetGone) {
            outcome.items[index] = ItemOutcome::Failed;
            outcome.failures.emplace_back(index, error);
        }
        return false;
    }
    outcome.items[index] = ItemOutcome::Failed;
    if (StopsTheRun(error) && !outcome.stop) {
        outcome.stop = RunOutcome::Stop{index, error};
        return false;
    }
    outcome.failures.emplace_back(index, error);
    if (!tell || StopsTheRun(error)) return false;
    progress_.ItemFailed(index, error);
    return WaitToGoOn(stop, outcome);
}

}  // namespace trekvoz
