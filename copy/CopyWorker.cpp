#include "copy/CopyWorker.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "convert/StagingFile.h"
#include "copy/FlusherPool.h"
#include "copy/FolderOrder.h"
#include "copy/PlanPlaylists.h"
#include "copy/RunRecord.h"
#include "platform/system/MountInfo.h"

namespace trekvoz {

using platform::CopyCause;
using platform::CopyError;

namespace {

// Neither the user's stop nor an ending failure has come.
bool GoingOn(const std::stop_token& stop, const RunOutcome& outcome) {
    return !stop.stop_requested() && !outcome.endingFailure;
}

}  // namespace

// The pace of one item's copy: counts its bytes for the progress, and lets the pool hold it
// back or give it up.
class CopyWorker::ItemPace final : public platform::CopyPace {
  public:
    ItemPace(CopyWorker& worker, FlusherPool& pool, const std::stop_token& stop,
             std::uint64_t plannedSize, std::uint64_t& written)
        : worker_(worker), pool_(pool), stop_(stop), plannedSize_(plannedSize), written_(written) {}

    // Each try starts the item's count again, so itemBytes_ holds the last try alone, while
    // takenBytes_ keeps the sum of them all.
    void Began() override { written_ = 0; }

    std::uint64_t ChunkBytes() override { return pool_.ChunkBytes(); }

    platform::PaceStep Wrote(std::uint64_t written, std::uint64_t unsettled) override {
        written_ += written;
        worker_.takenBytes_ += written;
        // With 100 bytes before it, 40 planned and 50 written, an item shows 140, the same value
        // CopyItem stores once the item is over.
        unsettled_ = unsettled;
        // A source that grew meanwhile counts no further than its planned size.
        worker_.bytes_.store(worker_.bytesBefore_ + std::min(written_, plannedSize_));
        return pool_.Pace(written, unsettled);
    }

    platform::PaceStep ReadBack(std::uint64_t bytes) override {
        worker_.readBack_.fetch_add(bytes);
        return stop_.stop_requested() ? platform::PaceStep::GiveUp : platform::PaceStep::Go;
    }

    std::uint64_t unsettled() const { return unsettled_; }

  private:
    CopyWorker& worker_;
    FlusherPool& pool_;
    const std::stop_token& stop_;
    const std::uint64_t plannedSize_;
    // The item's slot in itemBytes_, so the count outlives this pace; that vector must not be
    // resized during the run.
    std::uint64_t& written_;
    // As last reported. It goes to the pool with the finished file, whose bytes still count
    // against the budget there.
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

// The parameter `writer` is moved from, so check_ has to ask writer_, which must stay declared
// before it. The conversions are counted here, before the thread starts, so that Progress is right
// from its first call.
CopyWorker::CopyWorker(const CopyPlan& plan, platform::CardWriter writer, const CardRecord& before,
                       std::string playlist, CopyProgress& progress)
    : plan_(plan),
      writer_(std::move(writer)),
      before_(before),
      playlist_(std::move(playlist)),
      progress_(progress),
      check_(writer_.readsBack(), platform::ReadsMayHitADriverCache(plan.folder)),
      totals_(ToCopy(plan)),
      itemBytes_(plan.items.size(), 0),
      conversionsLeft_(static_cast<std::size_t>(std::ranges::count_if(
          plan.items,
          [](const PlanItem& item) { return item.action == PlanAction::Copy && item.convertAt; }))),
      thread_([this](const std::stop_token& stop) { Run(stop); }) {}

// The thread's own end asks it to stop and joins it; a wait for GoOn() ends on that too.
CopyWorker::~CopyWorker() = default;

void CopyWorker::GoOn() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so that it can't fall between the waiter's test of the flag and its
        // sleep, where the notification would be lost.
        goOn_ = true;
    }
    wake_.notify_all();
}

void CopyWorker::Stop() {
    // This also ends a wait in AskToGoOn, and runs the callback that stops the encoders on the
    // calling thread.
    thread_.request_stop();
}

RunProgress CopyWorker::Progress() const {
    RunProgress progress;
    progress.file = file_.load();
    progress.files = totals_.files;
    progress.bytes = bytes_.load();
    progress.totalBytes = totals_.bytes;
    progress.checking = check_.on();
    progress.readBackBytes = readBack_.load();
    progress.converting = conversionsLeft_.load() > 0;
    return progress;
}

void CopyWorker::Run(const std::stop_token& stop) {
    const auto started = std::chrono::steady_clock::now();
    RunOutcome outcome;
    outcome.items.assign(plan_.items.size(), ItemOutcome::NotReached);
    {
        StartEncoders();
        const std::stop_callback stopEncoders(stop, [this] {
            if (encoders_) encoders_->Stop();
        });
        FlusherPool pool(stop, check_, readBack_);
        CopyItems(stop, pool, outcome);
        pool.Drain();
        TakeDone(pool, stop, outcome);
        encoders_.reset();
        conversionsLeft_ = 0;
    }
    FailDamaged(stop, outcome);
    bool leftForTheStop = false;
    for (std::size_t index = 0; index < plan_.items.size(); ++index) {
        const PlanItem& item = plan_.items[index];
        if (item.action == PlanAction::CopiedEarlier)
            outcome.items[index] = outcome.items[item.copiedBy];
        leftForTheStop = leftForTheStop || (item.action == PlanAction::Copy &&
                                            outcome.items[index] == ItemOutcome::NotReached);
    }
    const bool givenUp = std::ranges::any_of(outcome.failures, [](const auto& failure) {
        return failure.second.cause == CopyCause::GivenUp;
    });
    const bool putInOrder = GoingOn(stop, outcome);
    // A card that loses data is written no more: what it would keep is not to be trusted.
    if (!check_.Outcome().lostDataAfter) {
        outcome.playlistsNotUpdated = BringPlaylistsInLine(plan_, outcome.items, writer_);
        WriteRecord(outcome);
    }
    // After the record, so that a card pulled meanwhile leaves every song it moved listed.
    if (putInOrder) PutFolderInOrder(outcome);
    // Files are left uncopied after an ending failure too; that failure is what ended it.
    outcome.stoppedByUser = !outcome.endingFailure && (leftForTheStop || givenUp);
    if (writer_.mayHaveReadTheCache()) check_.ReadBy(platform::ReadPath::MaybeCached);
    outcome.check = check_.Outcome();
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    outcome.writtenBytes = takenBytes_;
    progress_.Finished(std::move(outcome));
}

void CopyWorker::PutFolderInOrder(RunOutcome& outcome) const {
    // A card that refused a rename can't be put in order by renames.
    if (!plan_.destination.canRename || writer_.WritesDirectly()) return;
    const std::optional<OrderFailure> failed =
        PutInOrder(plan_.folder, FilesToPutInOrder(plan_, outcome.items, before_));
    if (failed) outcome.endingFailure = EndingFailure{failed->item, failed->error};
}

void CopyWorker::StartEncoders() {
    std::vector<std::string> sources;
    int kbps = convert::kDefaultQuality;
    encoderIndex_.assign(plan_.items.size(), 0);
    for (std::size_t index = 0; index < plan_.items.size(); ++index) {
        const PlanItem& item = plan_.items[index];
        if (item.action != PlanAction::Copy || !item.convertAt) continue;
        // The encoders count conversions alone: for a plan of copy, convert, copy, convert the
        // indices are 0, 0, 0, 1. The zeros of plain copies are never read.
        encoderIndex_[index] = sources.size();
        sources.push_back(item.source);
        kbps = *item.convertAt;
    }
    if (!sources.empty())
        encoders_.emplace(std::move(sources),
                          convert::ConvertOptions{kbps, convert::StagingFolder()});
}

void CopyWorker::CopyItems(const std::stop_token& stop, FlusherPool& pool, RunOutcome& outcome) {
    for (std::size_t index = 0; index < plan_.items.size(); ++index) {
        // Taking results in may wait for the user or bring an ending failure, so whether to go on
        // is asked after it, not before.
        TakeDone(pool, stop, outcome);
        if (!GoingOn(stop, outcome)) return;
        switch (plan_.items[index].action) {
            case PlanAction::AlreadyOnCard:
                outcome.items[index] = ItemOutcome::AlreadyThere;
                break;
            case PlanAction::CopiedEarlier:
                break;  // as its first item ends, seen at the end
            case PlanAction::Copy:
                CopyItem(index, stop, pool, outcome);
                break;
        }
    }
}

void CopyWorker::CopyItem(std::size_t index, const std::stop_token& stop, FlusherPool& pool,
                          RunOutcome& outcome) {
    const PlanItem& item = plan_.items[index];
    const std::uint64_t planned = item.convertAt ? item.estimate : item.size;
    file_.fetch_add(1);
    progress_.ItemStarted(index);
    ItemPace pace(*this, pool, stop, planned, itemBytes_[index]);
    std::optional<std::uint64_t> device;
    if (item.stamp) device = item.stamp->device;
    std::string source = item.source;
    // A conversion goes to the card from its staging file, as a copy of it; its times are the
    // source's.
    std::optional<convert::EncoderPool::Done> converted;
    if (item.convertAt) {
        // Nothing taken counts as given up, an error as the item's own failure; either way one
        // conversion fewer is left.
        converted = encoders_->Take(encoderIndex_[index]);
        conversionsLeft_.fetch_sub(1);
        if (!converted || !converted->song.ok()) {
            ItemDone(index,
                     converted ? CopyErrorOf(converted->song.error()) : platform::GivenUpCopy(),
                     stop, outcome);
            // Nothing was written, but the planned bytes are passed all the same, so the next
            // item's progress starts where it should.
            bytesBefore_ += planned;
            bytes_.store(bytesBefore_);
            return;
        }
        // Names the staging file by its open descriptor, which `converted` owns; it is declared
        // outside this block so that the descriptor stays open through the copy.
        source = "/proc/self/fd/" + std::to_string(converted->song->file.get());
        // The stamp tells the device of item.source, not that of the staging file.
        device.reset();
    }
    // Asked anew for each item, as a copy made the other way may have proven the renames
    // meanwhile.
    if (writer_.RenamesProven()) {
        platform::Expected<platform::ReplacingFile> written =
            writer_.CopyUncommitted(source, item.targetPath, device, pace);
        // Once handed over, the flushers say how it ended.
        if (!written.ok())
            ItemDone(index, written.error(), stop, outcome);
        else if (!pool.Hand(index, std::move(*written), writer_.lastWritten(), pace.unsettled()))
            ItemDone(index, platform::GivenUpCopy(), stop, outcome);
    } else {
        const platform::CopyResult copied = writer_.Copy(source, item.targetPath, device, &pace);
        ItemDone(index, copied, stop, outcome);
        if (copied.ok()) {
            check_.Placed(index, item.targetPath, writer_.lastWritten());
            StopPace stopOnly(stop);
            if (!check_.EarliestStillHolds(&stopOnly)) CardLostData(index, outcome);
        }
    }
    bytesBefore_ += planned;
    bytes_.store(bytesBefore_);
}

void CopyWorker::TakeDone(FlusherPool& pool, const std::stop_token& stop, RunOutcome& outcome) {
    for (const FlusherPool::Done& done : pool.TakeDone()) {
        ItemDone(done.item, done.result, stop, outcome);
        // The item itself is in place and stays Copied; the loss ends the run without making this
        // file a failure.
        if (done.cardLostData) CardLostData(done.item, outcome);
    }
}

void CopyWorker::ItemDone(std::size_t index, const platform::CopyResult& result,
                          const std::stop_token& stop, RunOutcome& outcome) {
    // Once the run is ending anyway, a failure of one file is left to the report.
    if (Record(index, result, outcome) == ItemEnd::Failed && GoingOn(stop, outcome))
        AskToGoOn(index, result.error(), stop, outcome);
}

CopyWorker::ItemEnd CopyWorker::Record(std::size_t index, const platform::CopyResult& result,
                                       RunOutcome& outcome) {
    if (result.ok()) {
        outcome.items[index] = ItemOutcome::Copied;
        outcome.copiedBytes += itemBytes_[index];
        return ItemEnd::Copied;
    }
    const CopyError& error = result.error();
    if (error.cause == CopyCause::GivenUp) {
        // No failure, unless the old file went before it (a card that can't rename).
        if (error.oldTargetGone) {
            outcome.items[index] = ItemOutcome::Failed;
            outcome.failures.emplace_back(index, error);
        }
        // The item stays NotReached, by which Run sees that the stop left something uncopied.
        return ItemEnd::GivenUp;
    }
    outcome.items[index] = ItemOutcome::Failed;
    if (!EndsTheRun(error)) {
        outcome.failures.emplace_back(index, error);
        return ItemEnd::Failed;
    }
    // The first one ends the run; one more that comes from the flushers meanwhile is listed.
    if (outcome.endingFailure)
        outcome.failures.emplace_back(index, error);
    else
        outcome.endingFailure = EndingFailure{index, error};
    return ItemEnd::EndsTheRun;
}

void CopyWorker::CardLostData(std::size_t index, RunOutcome& outcome) {
    if (outcome.endingFailure) return;
    CopyError lost;
    lost.cause = CopyCause::CardLostData;
    outcome.endingFailure = EndingFailure{index, lost};
}

void CopyWorker::FailDamaged(const std::stop_token& stop, RunOutcome& outcome) {
    const bool lost =
        outcome.endingFailure && outcome.endingFailure->error.cause == CopyCause::CardLostData;
    // The user's stop is not kept waiting for reads of what is there.
    if (!check_.on() || (stop.stop_requested() && !lost)) return;
    StopPace pace(stop);
    for (const std::size_t index : check_.RemoveDamaged(&pace)) {
        outcome.items[index] = ItemOutcome::Failed;
        // Takes back what Record added when the file was put in place.
        outcome.copiedBytes -= itemBytes_[index];
        CopyError wrong;
        wrong.cause = CopyCause::ReadBackWrong;
        outcome.failures.emplace_back(index, wrong);
        // Of three damaged files all three are listed, and the first becomes the ending failure
        // unless there is one already.
        CardLostData(index, outcome);
    }
}

void CopyWorker::WriteRecord(RunOutcome& outcome) {
    const CardRecord after =
        RecordAfterRun(before_, plan_, outcome.items, check_.Hashes(plan_.items.size()), playlist_);
    // A record that can't be written is only reported; the items' outcomes stand.
    if (platform::CopyResult written = WriteCardRecord(writer_, plan_.folder, after); !written.ok())
        outcome.recordNotWritten = written.error();
}

void CopyWorker::AskToGoOn(std::size_t index, const CopyError& error, const std::stop_token& stop,
                           RunOutcome& outcome) {
    // Called before the lock is taken, so the listener may call GoOn from within it; the flag then
    // stays set and the wait ends at once.
    progress_.ItemFailed(index, error);
    const auto asked = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    (void)wake_.wait(lock, stop, [this] { return goOn_; });
    // One GoOn answers one failure: the next has to wait for its own.
    goOn_ = false;
    // Adds up over the run: waits of 5 and 3 seconds make 8, which outcome.seconds includes as
    // well.
    outcome.waitedSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
}

}  // namespace trekvoz
