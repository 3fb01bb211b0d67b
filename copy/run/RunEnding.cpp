#include "copy/run/RunEnding.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "copy/plan/LayoutRecord.h"
#include "copy/run/FolderOrder.h"
#include "copy/run/PlanPlaylists.h"
#include "copy/run/RunRecord.h"
#include "copy/run/SongFolderCleanup.h"
#include "copy/run/StopPace.h"

namespace trekvoz {

using platform::CopyCause;
using platform::CopyError;

bool GoingOn(const std::stop_token& stop, const RunOutcome& outcome) {
    return !stop.stop_requested() && !outcome.endingFailure;
}

void CardLostDataAt(std::size_t item, RunOutcome& outcome) {
    if (outcome.endingFailure) return;
    CopyError lost;
    lost.cause = CopyCause::CardLostData;
    outcome.endingFailure = EndingFailure{item, lost};
}

RunEnding::RunEnding(const CopyPlan& plan, platform::CardWriter& writer, const CardRecord& before,
                     const std::string& playlist, WrapCheck& wrapCheck)
    : plan_(plan), writer_(writer), before_(before), playlist_(playlist), wrapCheck_(wrapCheck) {}

void RunEnding::Finish(const std::stop_token& stop, const std::vector<std::uint64_t>& itemBytes,
                       const std::vector<std::optional<std::uint64_t>>* hashedLater,
                       RunOutcome& outcome) {
    FailDamaged(stop, itemBytes, outcome);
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
    if (!wrapCheck_.Outcome().lostDataAfter) {
        // Copied again where the card can't rename: the old copies go, checked by their hash.
        (void)DeleteChosen(plan_.folder, CopiedAgainFrom(plan_, outcome.items, before_));
        outcome.playlistsNotUpdated = BringPlaylistsInLine(plan_, outcome.items, writer_);
        WriteRecord(hashedLater, outcome);
    }
    if (putInOrder) PutFolderInOrder(outcome);
    // Files are left uncopied after an ending failure too; that failure is what ended it.
    outcome.stoppedByUser = !outcome.endingFailure && (leftForTheStop || givenUp);
    if (writer_.mayHaveReadTheCache()) wrapCheck_.ReadBy(platform::ReadPath::MaybeCached);
    outcome.readBack = wrapCheck_.Outcome();
    // Files are written as they are ready: their failures and damage are told in plan order
    // all the same.
    const auto item = [](const auto& itemAndWhat) { return itemAndWhat.first; };
    std::ranges::stable_sort(outcome.failures, {}, item);
    std::ranges::stable_sort(outcome.damaged, {}, item);
}

void RunEnding::FailDamaged(const std::stop_token& stop,
                            const std::vector<std::uint64_t>& itemBytes, RunOutcome& outcome) {
    const bool lost =
        outcome.endingFailure && outcome.endingFailure->error.cause == CopyCause::CardLostData;
    // The user's stop is not kept waiting for reads of what is there.
    if (!wrapCheck_.on() || (stop.stop_requested() && !lost)) return;
    StopPace pace(stop);
    for (const std::size_t index : wrapCheck_.RemoveDamaged(&pace)) {
        outcome.items[index] = ItemOutcome::Failed;
        outcome.copiedBytes -= itemBytes[index];
        CopyError wrong;
        wrong.cause = CopyCause::ReadBackWrong;
        outcome.failures.emplace_back(index, wrong);
        CardLostDataAt(index, outcome);
    }
}

void RunEnding::WriteRecord(const std::vector<std::optional<std::uint64_t>>* hashedLater,
                            RunOutcome& outcome) {
    if (plan_.recordIsSource) {
        outcome.recordNotWritten =
            CopyError{CopyCause::TargetIsSource, platform::CopySide::Target, 0, false};
        return;
    }
    std::vector<std::optional<std::uint64_t>> hashes = wrapCheck_.Hashes(plan_.items.size());
    // A file that took its name has the hash its source was given off the copy's path; one made
    // for the player was hashed as its bytes were made.
    if (hashedLater != nullptr) {
        for (std::size_t item = 0; item < hashes.size(); ++item)
            if (hashes[item] && ((*hashedLater)[item] || !MadeForThePlayer(plan_.items[item])))
                hashes[item] = (*hashedLater)[item];
    }
    CardRecord after =
        RecordAfterRun(before_, plan_, outcome.items, hashes, playlist_, outcome.levelled);
    // A run that changed nothing on the card leaves its records as they are.
    if (!before_.empty() && !before_.edited() && after == before_) return;
    const RecordWritten written = WriteLayoutRecord(writer_, plan_.folder, after, before_);
    if (!written.result.ok()) outcome.recordNotWritten = written.result.error();
    outcome.recordCut = written.cut;
    if (!written.result.ok()) return;
    RemoveEmptiedSongFolders(plan_, after);
    // What the folder's own file now holds.
    if (written.cut == RecordCut::None) outcome.recordWritten = FolderRecord(after, {});
}

void RunEnding::PutFolderInOrder(RunOutcome& outcome) const {
    // A card that can't rename, or refused a rename, can't be put in order by renames: the
    // writer knows which, from the destination's traits as it learned them.
    if (writer_.WritesDirectly()) return;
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

}  // namespace trekvoz
