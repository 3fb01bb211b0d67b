#include "copy/run/CopyWorker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

#include "copy/record/LayoutRecord.h"
#include "copy/run/FlusherPool.h"
#include "copy/run/FolderOrder.h"
#include "copy/run/PlanPlaylists.h"
#include "copy/run/RunRecord.h"
#include "copy/run/SongFolderCleanup.h"
#include "media/convert/StagingFile.h"
#include "platform/write/NoReplaceRename.h"
#include "platform/write/TargetFile.h"

namespace trekvoz {

using platform::CopyCause;
using platform::CopyError;

namespace {

// Neither the user's stop nor an ending failure has come.
bool GoingOn(const std::stop_token& stop, const RunOutcome& outcome) {
    return !stop.stop_requested() && !outcome.endingFailure;
}

// Per item of the plan, its number among the items it copies, from 1; 0 for the others.
std::vector<std::size_t> FileNumbers(const CopyPlan& plan) {
    std::vector<std::size_t> numbers;
    numbers.reserve(plan.items.size());
    std::size_t copied = 0;
    for (const PlanItem& item : plan.items)
        numbers.push_back(item.action == PlanAction::Copy ? ++copied : 0);
    return numbers;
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
      writer_(std::move(writer)),
      before_(before),
      playlist_(std::move(playlist)),
      progress_(progress),
      check_(writer_.readsBack(), plan.destination.readsMayHitDriverCache),
      totals_(ToCopy(plan)),
      totalBytes_(totals_.bytes),
      itemBytes_(plan.items.size(), 0),
      fileNumbers_(FileNumbers(plan)),
      handled_(plan.items.size(), false),
      conversionsLeft_(static_cast<std::size_t>(std::ranges::count_if(plan.items, Converts))),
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
    RunProgress progress;
    progress.file = file_.load();
    progress.files = totals_.files;
    progress.bytes = bytes_.load();
    progress.totalBytes = totalBytes_.load();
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
        FlusherPool pool(stop, check_, readBack_);
        {
            // Gone before the encoders are: a stop that comes later finds them gone.
            const std::stop_callback stopEncoders(stop, [this] {
                if (encoders_) encoders_->Stop();
            });
            CopyItems(stop, pool, outcome);
            pool.Drain();
            TakeDone(pool, stop, outcome);
        }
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
        // Copied again where the card can't rename: the old copies go, checked by their hash.
        (void)DeleteChosen(plan_.folder, CopiedAgainFrom(plan_, outcome.items, before_));
        outcome.playlistsNotUpdated = BringPlaylistsInLine(plan_, outcome.items, writer_);
        WriteRecord(outcome);
    }
    // After the record, so that a card pulled meanwhile leaves every song it moved listed.
    if (putInOrder) PutFolderInOrder(outcome);
    // Files are left uncopied after an ending failure too; that failure is what ended it.
    outcome.stoppedByUser = !outcome.endingFailure && (leftForTheStop || givenUp);
    if (writer_.mayHaveReadTheCache()) check_.ReadBy(platform::ReadPath::MaybeCached);
    outcome.check = check_.Outcome();
    // Files are written as they are ready: their failures and damage are told in plan order
    // all the same.
    const auto item = [](const auto& itemAndWhat) { return itemAndWhat.first; };
    std::ranges::stable_sort(outcome.failures, {}, item);
    std::ranges::stable_sort(outcome.damaged, {}, item);
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    outcome.writtenBytes = takenBytes_;
    progress_.Finished(std::move(outcome));
}

void CopyWorker::PutFolderInOrder(RunOutcome& outcome) const {
    // A card that refused a rename can't be put in order by renames.
    if (!plan_.destination.canRename || writer_.WritesDirectly()) return;
    platform::DestinationTraits destination = writer_.destination();
    std::vector<std::string> folders = plan_.songFolders;
    folders.insert(folders.begin(), std::string());
    for (const std::string& folder : folders) {
        const std::optional<OrderFailure> failed =
            PutInOrder(folder.empty() ? plan_.folder : plan_.folder + folder + "/",
                       FilesToPutInOrder(plan_, outcome.items, before_, folder), destination);
        if (failed) {
            outcome.endingFailure = EndingFailure{failed->item, failed->error};
            return;
        }
    }
}

void CopyWorker::StartEncoders() {
    std::vector<convert::SongSource> sources;
    int kbps = convert::kDefaultQuality;
    encoderIndex_.assign(plan_.items.size(), 0);
    for (std::size_t index = 0; index < plan_.items.size(); ++index) {
        const PlanItem& item = plan_.items[index];
        if (!Converts(item)) continue;
        encoderIndex_[index] = sources.size();
        conversionItems_.push_back(index);
        // The MP3 gets the source's time as the plan saw it.
        std::optional<timespec> modified;
        if (item.stamp) modified = item.stamp->modified;
        sources.emplace_back(item.source, modified);
        kbps = *item.convertAt;
    }
    if (sources.empty()) return;
    encoders_.emplace(
        std::move(sources), convert::ConvertOptions{kbps, convert::StagingFolder()},
        convert::UsableCores(), 2,
        [this](std::size_t song, const convert::ConvertProgress& progress) {
            progress_.Converting(conversionItems_[song], progress);
        },
        [this](std::size_t song, const convert::ConvertExpected<convert::ConvertedSong>& result) {
            ConversionEnded(song, result);
        });
}

void CopyWorker::ConversionEnded(std::size_t song,
                                 const convert::ConvertExpected<convert::ConvertedSong>& result) {
    conversionsLeft_.fetch_sub(1);
    // A stopped song's size is never known: the total stays as planned.
    if (!result.ok() && result.error().cause == convert::ConvertCause::Stopped) return;
    // A song that can't be converted writes nothing.
    const auto real = static_cast<std::uint64_t>(result.ok() ? result->bytes : 0);
    const std::uint64_t estimate = plan_.items[conversionItems_[song]].estimate;
    // Unsigned: adding the difference modulo 2^64 takes off what the estimate had too much.
    totalBytes_.fetch_add(real - estimate);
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
    std::optional<std::size_t> ended;
    if (encoders_) {
        if (const std::optional<std::size_t> song = encoders_->FirstEnded())
            ended = conversionItems_[*song];
    }
    if (nextCopy_ < items && (!ended || nextCopy_ < *ended))
        return NextFile{nextCopy_, std::nullopt};
    if (ended) return NextFile{*ended, std::nullopt};
    // Conversions alone are left, none ended yet: the first to end.
    std::optional<convert::EncoderPool::Done> done = encoders_->Next();
    if (!done) return std::nullopt;  // the stop
    const std::size_t index = conversionItems_[done->index];
    return NextFile{index, std::move(done)};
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
    std::optional<convert::EncoderPool::Done>& converted = next.converted;
    if (Converts(item) && !converted) converted = encoders_->Take(encoderIndex_[index]);
    const bool convertedWell = converted && converted->song.ok();
    const std::uint64_t planned = !item.convertAt ? item.size
                                  : convertedWell
                                      ? static_cast<std::uint64_t>(converted->song->bytes)
                                      : 0;
    file_.store(fileNumbers_[index]);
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
    ItemPace pace(*this, pool, stop, planned, itemBytes_[index]);
    std::optional<std::uint64_t> device;
    if (item.stamp) device = item.stamp->device;
    std::string source = item.source;
    if (converted) {
        if (const auto damage = DamageOf(*converted->song))
            outcome.damaged.emplace_back(index, *damage);
        source = "/proc/self/fd/" + std::to_string(converted->song->file.get());
        device.reset();
    }
    if (writer_.RenamesProven()) {
        platform::CopyExpected<platform::ReplacingFile> written =
            writer_.CopyUncommitted(source, item.targetPath, device, pace);
        // Once handed over, the flushers say how it ended.
        const bool handed = written.ok() && pool.Hand(index, std::move(*written),
                                                      writer_.lastWritten(), pace.unsettled());
        Handled(index, pool, handed);
        if (!written.ok())
            ItemDone(index, written.error(), stop, outcome);
        else if (!handed)
            ItemDone(index, platform::GivenUpCopy(), stop, outcome);
    } else {
        const platform::CopyResult copied = writer_.Copy(source, item.targetPath, device, &pace);
        if (copied.ok()) check_.Placed(index, item.targetPath, writer_.lastWritten());
        Handled(index, pool);
        ItemDone(index, copied, stop, outcome);
        if (copied.ok()) {
            StopPace stopOnly(stop);
            if (!check_.EarliestStillHolds(&stopOnly)) CardLostData(index, outcome);
        }
    }
    bytesBefore_ += planned;
    bytes_.store(bytesBefore_);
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
        outcome.copiedBytes -= itemBytes_[index];
        CopyError wrong;
        wrong.cause = CopyCause::ReadBackWrong;
        outcome.failures.emplace_back(index, wrong);
        CardLostData(index, outcome);
    }
}

void CopyWorker::WriteRecord(RunOutcome& outcome) {
    if (plan_.recordIsSource) {
        outcome.recordNotWritten =
            CopyError{CopyCause::TargetIsSource, platform::CopySide::Target, 0, false};
        return;
    }
    const CardRecord after =
        RecordAfterRun(before_, plan_, outcome.items, check_.Hashes(plan_.items.size()), playlist_);
    const RecordWritten written = WriteLayoutRecord(writer_, plan_.folder, after, before_);
    if (!written.result.ok()) outcome.recordNotWritten = written.result.error();
    outcome.recordCut = written.cut;
    if (written.result.ok()) RemoveEmptiedSongFolders(plan_, after);
}

void CopyWorker::AskToGoOn(std::size_t index, const CopyError& error, const std::stop_token& stop,
                           RunOutcome& outcome) {
    progress_.ItemFailed(index, error);
    const auto asked = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    (void)wake_.wait(lock, stop, [this] { return goOn_; });
    goOn_ = false;
    outcome.waitedSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
}

}  // namespace trekvoz
