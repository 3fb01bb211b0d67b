#include "copy/run/CopyWorker.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "copy/run/ConversionResult.h"
#include "copy/run/FlusherPool.h"
#include "copy/run/RunEnding.h"
#include "copy/run/StopPace.h"
#include "platform/write/NoReplaceRename.h"
#include "platform/write/TargetFile.h"

namespace trekvoz {

using platform::CopyCause;
using platform::CopyError;

namespace {

// Not reading back, the writer leaves the hashes for the record to a thread of their own.
std::unique_ptr<SourceHashes> HashedOffTheCopysPath(platform::CardWriter& writer,
                                                    std::size_t items) {
    if (writer.readsBack() || !writer.hashes()) return nullptr;
    auto hashes = std::make_unique<SourceHashes>(items);
    writer.HashLater(hashes.get());
    return hashes;
}

}  // namespace

// The pace of one item's copy: counts its bytes for the progress, and lets the pool hold it
// back or give it up.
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
        worker_.counters_.Wrote(written_, plannedSize_);
        return pool_.Pace(written, unsettled);
    }

    platform::PaceStep ReadBack(std::uint64_t bytes) override {
        worker_.counters_.ReadBack(bytes);
        return stop_.stop_requested() ? platform::PaceStep::GiveUp : platform::PaceStep::Go;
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

CopyWorker::CopyWorker(const CopyPlan& plan, platform::CardWriter writer, const CardRecord& before,
                       std::string playlist, CopyProgress& progress, const std::stop_token& stop)
    : plan_(plan),
      writer_(std::move(writer)),
      before_(before),
      playlist_(std::move(playlist)),
      progress_(progress),
      wrapCheck_(writer_.readsBack(), plan.destination.readsMayHitDriverCache),
      counters_(plan, wrapCheck_.on()),
      itemBytes_(plan.items.size(), 0),
      handled_(plan.items.size(), false),
      sourceHashes_(HashedOffTheCopysPath(writer_, plan.items.size())),
      stop_(stop),
      thread_([this] { Run(stop_.token()); }) {}

// A wait for GoOn() ends on the stop too; the thread is joined as it goes.
CopyWorker::~CopyWorker() {
    stop_.request_stop();
}

void CopyWorker::GoOn() {
    {
        const platform::MutexLock lock(mutex_);
        goOn_ = true;
    }
    wake_.notify_all();
}

void CopyWorker::Stop() {
    stop_.request_stop();
}

RunProgress CopyWorker::Progress() const {
    return counters_.Progress();
}

void CopyWorker::Run(const std::stop_token& stop) {
    const auto started = std::chrono::steady_clock::now();
    RunOutcome outcome;
    outcome.items.assign(plan_.items.size(), ItemOutcome::NotReached);
    {
        conversions_.emplace(
            plan_, before_, counters_,
            [this](std::size_t item, const convert::ConvertProgress& progress) {
                progress_.Converting(item, progress);
            },
            stop);
        levelling_.emplace(plan_, before_, stop);
        FlusherPool pool(stop, wrapCheck_, counters_);
        CopyItems(stop, pool, outcome);
        pool.Drain();
        TakeDone(pool, stop, outcome);
        levelling_.reset();
        conversions_.reset();
        counters_.ConversionsOver();
    }
    std::optional<std::vector<std::optional<std::uint64_t>>> hashedLater;
    if (sourceHashes_) hashedLater = sourceHashes_->Wait();
    RunEnding(plan_, writer_, before_, playlist_, wrapCheck_)
        .Finish(stop, itemBytes_, hashedLater ? &*hashedLater : nullptr, outcome);
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    outcome.writtenBytes = takenBytes_;
    progress_.Finished(std::move(outcome));
}

void CopyWorker::CopyItems(const std::stop_token& stop, FlusherPool& pool, RunOutcome& outcome) {
    for (std::size_t index = 0; index < plan_.items.size(); ++index) {
        const PlanAction action = plan_.items[index].action;
        if (action == PlanAction::Copy) continue;
        // A CopiedEarlier item ends as its first item does, seen at the end.
        if (action == PlanAction::AlreadyOnCard) outcome.items[index] = ItemOutcome::AlreadyThere;
        // Renamed into its folder before any copy goes there.
        if (action == PlanAction::Move) MoveItem(index, stop, outcome);
        Handled(index, pool);
    }
    while (true) {
        TakeDone(pool, stop, outcome);
        if (!GoingOn(stop, outcome)) break;
        std::optional<NextFile> next = NextToWrite(pool);
        if (!next) break;
        CopyItem(std::move(*next), stop, pool, outcome);
    }
    // The copies waiting for an item not written go into place all the same, unless stopped.
    for (std::size_t index = 0; index < plan_.items.size(); ++index)
        if (!handled_[index]) Handled(index, pool);
}

std::optional<CopyWorker::NextFile> CopyWorker::NextToWrite(FlusherPool& pool) {
    const std::size_t items = plan_.items.size();
    while (earliest_ < items && handled_[earliest_]) ++earliest_;
    if (earliest_ == items) return std::nullopt;
    // Until a rename has proven that the card takes them, and where none does, each file takes
    // its name as it is written: in plan order. So too when many wait for an earlier item.
    if (!writer_.RenamesProven() || pool.Unplaced() >= kMostWaitingForTurn)
        return NextFile{earliest_, std::nullopt};
    // A song too large for the card is not converted: it fails at once, as a copy would.
    while (nextCopy_ < items && (handled_[nextCopy_] || Converts(plan_.items[nextCopy_])))
        ++nextCopy_;
    // A copy is ready at once, a conversion once its encoder is done: the earliest of them.
    const std::optional<std::size_t> ended = conversions_->FirstEnded();
    if (nextCopy_ < items && (!ended || nextCopy_ < *ended))
        return NextFile{nextCopy_, std::nullopt};
    if (ended) return NextFile{*ended, std::nullopt};
    // Conversions alone are left, none ended yet: the first to end.
    std::optional<ConversionFeed::Converted> converted = conversions_->Next();
    if (!converted) return std::nullopt;  // the stop
    const std::size_t index = converted->item;
    return NextFile{index, std::move(converted)};
}

void CopyWorker::Handled(std::size_t index, FlusherPool& pool, bool handedOver) {
    handled_[index] = true;
    if (!handedOver) pool.Pass(index);
}

void CopyWorker::CopyItem(NextFile next, const std::stop_token& stop, FlusherPool& pool,
                          RunOutcome& outcome) {
    const std::size_t index = next.index;
    const PlanItem& item = plan_.items[index];
    // A conversion goes to the card from its staging file, as a copy of it, once its encoder
    // is done; the card is written the song's real size.
    std::optional<ConversionFeed::Converted>& converted = next.converted;
    if (Converts(item) && !converted) converted = conversions_->Take(index);
    const bool convertedWell = converted && converted->song.ok();
    counters_.Writes(index);
    progress_.ItemStarted(index);
    if (item.tooLarge) {
        Handled(index, pool);
        ItemDone(index, CopyError{CopyCause::TooLarge, platform::CopySide::Target, EFBIG, false},
                 stop, outcome);
        return;
    }
    if (item.convertAt && !convertedWell) {
        Handled(index, pool);
        ItemDone(index, converted ? CopyErrorOf(converted->song.error()) : platform::GivenUpCopy(),
                 stop, outcome);
        return;
    }
    platform::CopyExpected<std::optional<MadeForPlayer>> made =
        MakeForPlayer(index, converted, stop, outcome);
    if (!made.ok()) {
        Handled(index, pool);
        ItemDone(index, made.error(), stop, outcome);
        return;
    }
    // A song made for the player goes to the card from its bytes as they are made.
    media::ShapedSongSource* madeBytes = *made && (*made)->bytes ? &*(*made)->bytes : nullptr;
    const std::uint64_t planned = madeBytes != nullptr ? madeBytes->size()
                                  : !item.convertAt    ? item.size
                                  : convertedWell
                                      ? static_cast<std::uint64_t>(converted->song->bytes)
                                      : 0;
    ItemPace pace(*this, pool, stop, planned, itemBytes_[index]);
    if (sourceHashes_) sourceHashes_->For(index);
    std::optional<std::uint64_t> device;
    if (item.stamp) device = item.stamp->device;
    // A conversion is read through its staging file's own descriptor.
    const platform::UniqueFd* staged = nullptr;
    if (converted) {
        if (const auto damage = DamageOf(*converted->song))
            outcome.damaged.emplace_back(index, *damage);
        staged = &converted->song->file;
    }
    if (writer_.RenamesProven()) {
        platform::CopyExpected<platform::ReplacingFile> written =
            madeBytes != nullptr ? writer_.CopyUncommitted(*madeBytes, item.targetPath, pace)
            : staged != nullptr
                ? writer_.CopyUncommitted(*staged, item.targetPath, pace)
                : writer_.CopyUncommitted(item.source, item.targetPath, device, pace);
        // Once handed over, the flushers say how it ended.
        const bool handed = written.ok() && pool.Hand(index, std::move(*written),
                                                      writer_.lastWritten(), pace.unsettled());
        Handled(index, pool, handed);
        if (!written.ok())
            ItemDone(index, written.error(), stop, outcome);
        else if (!handed)
            ItemDone(index, platform::GivenUpCopy(), stop, outcome);
    } else {
        const platform::CopyResult copied =
            madeBytes != nullptr ? writer_.Copy(*madeBytes, item.targetPath, &pace)
            : staged != nullptr  ? writer_.Copy(*staged, item.targetPath, &pace)
                                 : writer_.Copy(item.source, item.targetPath, device, &pace);
        if (copied.ok()) wrapCheck_.Placed(index, item.targetPath, writer_.lastWritten());
        Handled(index, pool);
        ItemDone(index, copied, stop, outcome);
        if (copied.ok()) {
            StopPace stopOnly(stop);
            if (!wrapCheck_.EarliestStillHolds(&stopOnly)) CardLostDataAt(index, outcome);
        }
    }
    counters_.Done(planned);
}

platform::CopyExpected<std::optional<MadeForPlayer>> CopyWorker::MakeForPlayer(
    std::size_t index, const std::optional<ConversionFeed::Converted>& converted,
    const std::stop_token& stop, RunOutcome& outcome) {
    const PlanItem& item = plan_.items[index];
    std::optional<MadeForPlayer> made;
    if (Tags(item)) {
        std::optional<media::loudness::LevelExpected<media::LevelledMp3>> levelled;
        if (levelling_->Levels(index)) levelled = levelling_->Take(index);
        platform::CopyExpected<MadeForPlayer> tagged = MakeTaggedSong(item, levelled, stop);
        if (!tagged.ok()) return tagged.error();
        made = std::move(*tagged);
    } else if (ConvertsShaped(item) && converted && converted->song.ok()) {
        made = AroundConvertedSong(item, *converted->song, stop);
        made->loudness = converted->shaped.loudness;
        made->notLevelled = converted->shaped.notLevelled;
    }
    if (made && made->loudness) outcome.levelled.emplace_back(index, *made->loudness);
    if (made && made->notLevelled) outcome.notLevelled.emplace_back(index, *made->notLevelled);
    return made;
}

void CopyWorker::MoveItem(std::size_t index, const std::stop_token& stop, RunOutcome& outcome) {
    if (!GoingOn(stop, outcome)) return;
    const PlanItem& item = plan_.items[index];
    platform::DestinationTraits destination = writer_.destination();
    const int error =
        platform::RenameWithoutReplacing(item.elsewhere->path, item.targetPath, destination);
    ItemDone(index,
             error == 0 ? platform::CopyResult()
                        : platform::CopyResult(platform::TargetError(error, plan_.folder)),
             stop, outcome);
}

void CopyWorker::TakeDone(FlusherPool& pool, const std::stop_token& stop, RunOutcome& outcome) {
    for (const FlusherPool::Done& done : pool.TakeDone()) {
        ItemDone(done.item, done.result, stop, outcome);
        if (done.cardLostData) CardLostDataAt(done.item, outcome);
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

void CopyWorker::AskToGoOn(std::size_t index, const CopyError& error, const std::stop_token& stop,
                           RunOutcome& outcome) {
    progress_.ItemFailed(index, error);
    const auto asked = std::chrono::steady_clock::now();
    platform::MutexLock lock(mutex_);
    (void)wake_.wait(lock, stop, [this]() REQUIRES(mutex_) { return goOn_; });
    goOn_ = false;
    outcome.waitedSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
}

}  // namespace trekvoz
