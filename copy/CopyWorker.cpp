#include "copy/CopyWorker.h"

#include <algorithm>
#include <chrono>

#include "copy/CopyMessages.h"
#include "copy/FlusherPool.h"
#include "copy/RunRecord.h"
#include "platform/system/MountInfo.h"

namespace trekvoz {

using platform::CopyCause;
using platform::CopyError;

// The pace of one item's copy: counts its bytes for the progress, and lets the pool hold it
// back or stop it.
class CopyWorker::ItemPace final : public platform::CopyPace {
  public:
    ItemPace(CopyWorker& worker, FlusherPool& pool, const std::stop_token& stop,
             std::uint64_t plannedSize, std::uint64_t& written)
        : worker_(worker), pool_(pool), stop_(stop), plannedSize_(plannedSize), written_(written) {}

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

    platform::PaceStep ReadBack(std::uint64_t bytes) override {
        worker_.readBack_.fetch_add(bytes);
        return stop_.stop_requested() ? platform::PaceStep::Stop : platform::PaceStep::Go;
    }

    std::uint64_t unsettled() const { return unsettled_; }

  private:
    CopyWorker& worker_;
    FlusherPool& pool_;
    const std::stop_token& stop_;
    const std::uint64_t plannedSize_;
    std::uint64_t& written_;
    std::uint64_t unsettled_ = 0;
};

// Stops a read of the card again on the user's stop.
class StopPace final : public platform::ReadPace {
  public:
    explicit StopPace(const std::stop_token& stop) : stop_(stop) {}
    bool Read(std::uint64_t) override { return !stop_.stop_requested(); }

  private:
    const std::stop_token& stop_;
};

CopyWorker::CopyWorker(const CopyPlan& plan, platform::CardWriter writer, const CardRecord& before,
                       std::string playlist, CopyProgress& progress)
    : plan_(plan),
      writer_(writer),
      before_(before),
      playlist_(std::move(playlist)),
      progress_(progress),
      check_(writer.readsBack(), platform::ReadsMayHitADriverCache(plan.folder)),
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
    return {file_.load(),  totals_.files, bytes_.load(),
            totals_.bytes, check_.on(),   readBack_.load()};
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
        FlusherPool pool(stop, check_, readBack_);
        CopyItems(stop, pool, outcome);
        pool.Drain();
        const bool ending = outcome.stop || stop.stop_requested();
        (void)TakeDone(pool, stop, outcome, /*tell=*/!ending);
    }
    FailDamaged(stop, outcome);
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
    // A card that loses data is written no more: what it would keep is not to be trusted.
    if (!check_.Outcome().lostDataAfter) {
        outcome.playlistsNotUpdated = BringPlaylistsInLine(plan_, outcome.items, writer_);
        WriteRecord(outcome);
    }
    if (writer_.mayHaveReadTheCache()) check_.ReadBy(platform::ReadPath::MaybeCached);
    outcome.check = check_.Outcome();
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
    ItemPace pace(*this, pool, stop, item.size, itemBytes_[index]);
    std::optional<std::uint64_t> device;
    if (item.stamp) device = item.stamp->device;
    bool goingOn = true;
    if (writer_.RenamesProven()) {
        platform::Expected<platform::ReplacingFile> written =
            writer_.CopyUncommitted(item.source, item.targetPath, device, pace);
        goingOn = written.ok() ? pool.Hand(index, std::move(*written), writer_.lastWritten(),
                                           pace.unsettled())
                               : Failed(index, written.error(), stop, outcome, /*tell=*/true);
    } else {
        const platform::CopyResult copied =
            writer_.Copy(item.source, item.targetPath, device, &pace);
        if (copied.ok()) {
            outcome.items[index] = ItemOutcome::Copied;
            outcome.copiedBytes += itemBytes_[index];
            check_.Placed(index, item.targetPath, writer_.lastWritten());
            StopPace stopOnly(stop);
            if (!check_.EarliestStillHolds(&stopOnly)) {
                CardLostData(index, outcome);
                goingOn = false;
            }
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
            if (done.cardLostData) {
                CardLostData(done.item, outcome);
                goingOn = false;
            }
        } else {
            goingOn =
                Failed(done.item, done.result.error(), stop, outcome, tell && goingOn) && goingOn;
        }
    }
    return goingOn;
}

void CopyWorker::CardLostData(std::size_t index, RunOutcome& outcome) {
    if (outcome.stop) return;
    CopyError lost;
    lost.cause = CopyCause::CardLostData;
    outcome.stop = RunOutcome::Stop{index, lost};
}

void CopyWorker::FailDamaged(const std::stop_token& stop, RunOutcome& outcome) {
    const bool lost = outcome.stop && outcome.stop->error.cause == CopyCause::CardLostData;
    // The user's stop is not kept waiting for reads of what is there.
    if (!check_.on() || (stop.stop_requested() && !lost)) return;
    StopPace pace(stop);
    for (const std::size_t index : check_.RemoveDamaged(&pace)) {
        outcome.items[index] = ItemOutcome::Failed;
        outcome.copiedBytes -= itemBytes_[index];
        CopyError wrong;
        wrong.cause = CopyCause::ReadBackWrong;
        outcome.failures.emplace_back(index, wrong);
        if (!outcome.stop) CardLostData(index, outcome);
    }
}

void CopyWorker::WriteRecord(RunOutcome& outcome) {
    const CardRecord after =
        RecordAfterRun(before_, plan_, outcome.items, check_.Hashes(plan_.items.size()), playlist_);
    if (platform::CopyResult written = WriteCardRecord(writer_, plan_.folder, after); !written.ok())
        outcome.recordNotWritten = written.error();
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
