#include "copy/CopyRun.h"

#include "copy/CopyEnableRule.h"
#include "copy/plan/CardDeletions.h"
#include "copy/plan/LayoutRecord.h"
#include "copy/plan/OwnSubfolder.h"
#include "copy/plan/RunSources.h"
#include "copy/run/CopyWorker.h"
#include "copy/run/DeletionRun.h"
#include "copy/run/PlanPlaylists.h"
#include "copy/run/WorkFolderSweep.h"
#include "copy/texts/CopyMessages.h"
#include "copy/texts/CopyReport.h"
#include "copy/texts/DeletionTexts.h"
#include "platform/system/FileSystem.h"
#include "platform/system/FolderListing.h"
#include "platform/system/FreeSpace.h"
#include "platform/system/PathParts.h"
#include "platform/write/ReplacingFile.h"
#include "platform/write/TargetFile.h"
#include "platform/write/WorkFolder.h"

namespace trekvoz {

CopyRun::CopyRun(ProgramState& state, CopyRunWindow& window, platform::Dialogs& dialogs,
                 platform::NumberFormat numbers, KeptCardRecord* records)
    : state_(state),
      window_(window),
      dialogs_(dialogs),
      numbers_(std::move(numbers)),
      records_(records),
      shown_(kShownEvery, [this, alive = std::weak_ptr(alive_)](std::size_t item) {
          window_.Post([this, alive, item] {
              if (!alive.expired()) window_.ShowCopying(plan_.items[item].source);
          });
      }) {}

CopyRun::~CopyRun() {
    // Stops and joins the threads before the plan they read goes; what they post after that
    // finds the run gone and does nothing.
    stop_.request_stop();
    worker_.reset();
    deleter_.reset();
    helper_ = {};
}

void CopyRun::Start() {
    running_ = true;
    saved_ = state_.DestFolder;
    if (state_.DestFolder.empty()) {
        dialogs_.showMessage("Ошибка!");
        running_ = false;
        return;
    }
    options_ = window_.Options();
    window_.BeginPreparing();
    OffThread(&CopyRun::LookAtTheCard, &CopyRun::Looked);
}

void CopyRun::Stop() {
    if (!running_) return;
    stop_.request_stop();
}

RunProgress CopyRun::Progress() const {
    return worker_ ? worker_->Progress() : final_;
}

template <typename Result>
void CopyRun::OffThread(Result (CopyRun::*work)(), void (CopyRun::*then)(Result)) {
    helper_ = std::jthread([this, alive = std::weak_ptr(alive_), work, then] {
        Result result = (this->*work)();
        window_.Post([this, alive, then, result = std::move(result)]() mutable {
            if (alive.expired()) return;
            helper_.join();  // its thread has only to return
            (this->*then)(std::move(result));
        });
    });
}

CopyRun::Looks CopyRun::LookAtTheCard() {
    // Looked at again: the mount may have changed since the folder was chosen.
    state_.Destination = platform::DestinationTraitsOf(state_.DestFolder);
    Looks looks;
    if (options_.makeSubfolder) {
        const std::string subfolder = SubfolderOf(state_, options_);
        // The program's own sub-folder of the playlist is this run's to go on in. Another
        // folder of its name ends the run, the box left ticked: the next press must not spill
        // the files into the destination itself.
        looks.subfolderRefused = SubfolderRefusal(state_, subfolder);
        if (looks.subfolderRefused) return looks;
        subfolder_ = subfolder;
    }

    // The plan the copy-enable rule counted, with the record as it is now: it tells which
    // conversions, and where the destination keeps no times which copies, are there already.
    const std::string folder = PlanFolder(state_, options_);
    // What a card pulled while the folder was put in order left in the work folder goes back
    // first, so that the record and the plan see it where it belongs.
    const auto putBack = [this](const std::string& into) {
        if (state_.Destination.canRename)
            PutBackWhatACutOffRunLeft(into, state_.Destination, [this] {
                return FindRunSources(state_.tracks(), state_.PlaylistFile, state_.OnlyMp3).files;
            });
    };
    putBack(folder);
    // The folder listed once through one descriptor of it, each entry looked up relative to it;
    // its numbered folders each the same way, their records read with its.
    const std::optional<platform::FolderListing> listing = platform::FolderListing::Read(folder);
    std::list<platform::FolderListing> songFolders;
    SongFolderListings songFolderListings;
    const std::vector<std::string> songFolderNames =
        listing ? SongFoldersIn(*listing) : std::vector<std::string>{};
    for (const std::string& songFolder : songFolderNames) {
        putBack(folder + songFolder + "/");
        if (std::optional<platform::FolderListing> below =
                platform::FolderListing::Read(folder + songFolder + "/"))
            songFolderListings.emplace(songFolder, &songFolders.emplace_back(std::move(*below)));
    }
    record_ = ReadLayoutRecord(
        folder, records_ != nullptr ? records_->Read(folder) : ReadCardRecord(folder));
    plan_ = *PlanOfNextRun(state_, options_, &record_, listing ? &*listing : nullptr,
                           songFolderListings);
    writer_ = platform::CardWriter(plan_.destination);
    // Checked or not, every copy is hashed on its way through the program's buffer: the card's
    // record keeps the hash, which a later deletion checks the file against.
    writer_.ReadBackEachFile(options_.readBack);
    writer_.HashEachFile(true);
    const PlanTotals totals = ToCopy(plan_);
    final_.files = totals.files;
    final_.totalBytes = totals.bytes;
    // A damaged record is kept beside when the new one is written, and nothing is deleted.
    if (record_.damaged())
        deletionReport_ = kRecordDamaged;
    else if (options_.deleteRemoved)
        looks.deletions = ChooseWhatGoes();
    if (looks.deletions && !looks.deletions->empty())
        looks.toWriteAlone = ToCopy(plan_, platform::AllocationUnit(state_.DestFolder)).bytes;
    return looks;
}

std::optional<std::vector<RecordedFile>> CopyRun::ChooseWhatGoes() {
    const std::string playlist(platform::NamePart(state_.PlaylistFile));
    const Deletions chosen = DeletionsOfRun(state_, plan_, record_);
    if (chosen.nothingDeleted) {
        deletionReport_ = chosen.nothingDeleted == NothingDeleted::NotFromPlaylist
                              ? kNothingDeletedNotFromPlaylist
                              : kNothingDeletedMissingEntries;
        return std::nullopt;
    }
    // A song another playlist still lists stays, for that one alone.
    for (RecordedFile kept : chosen.otherPlaylists) {
        std::erase(kept.playlists, playlist);
        record_.Put(std::move(kept));
    }
    return chosen.files;
}

void CopyRun::Looked(Looks looks) {
    if (looks.subfolderRefused) {
        dialogs_.showMessage(kSubfolderExists, *looks.subfolderRefused);
        NotBegun();
        return;
    }
    if (stop_.stop_requested() ||
        (looks.deletions && !KeepInStep(*looks.deletions, looks.toWriteAlone))) {
        NotBegun();
        return;
    }
    // Songs to delete go first, in the copy phase; what is written waits for them.
    if (toDelete_.empty()) {
        WriteBeforeCopying();
        return;
    }
    BeginCopyPhase();
    StartDeleting();
}

bool CopyRun::KeepInStep(const std::vector<RecordedFile>& chosen, std::uint64_t toWriteAlone) {
    if (chosen.empty()) return true;
    std::vector<std::string> names;
    names.reserve(chosen.size());
    for (const RecordedFile& song : chosen) names.push_back(song.name);
    if (dialogs_.confirm(DeletionQuestion(names.size()), DeletionDetail(names),
                         std::string(kDeleteAnswer), std::string(kKeepAnswer))) {
        toDelete_ = chosen;
        return true;
    }
    // What the run writes must then fit the free space alone.
    if (CopyAllowed(toWriteAlone, KnownFreeSpaceMB(state_))) return true;
    window_.ShowReport({std::string(kNoRoomWithoutDeleting), false});
    return false;
}

void CopyRun::BeginCopyPhase() {
    window_.BeginCopyPhase();
    copyPhase_ = true;
}

void CopyRun::NotBegun() {
    // Nothing was copied. A sub-folder made by now stays on the card; the next run of this
    // playlist goes on in it.
    if (!subfolder_.empty()) state_.UnfinishedRunFolders.insert(subfolder_);
    work_.clear();
    running_ = false;
    window_.EndPreparing();
}

void CopyRun::StartDeleting() {
    deleter_ = std::make_unique<DeletionRun>(
        plan_.folder, toDelete_, stop_.get_token(),
        [this, alive = std::weak_ptr(alive_)](DeletionResult deleted) {
            window_.Post([this, alive, deleted = std::move(deleted)] {
                if (!alive.expired()) Deleted(deleted);
            });
        });
}

void CopyRun::Deleted(const DeletionResult& deleted) {
    deleter_.reset();  // its thread has only to return
    for (const std::string& name : deleted.deleted) record_.Remove(name);
    // Bytes other than those the program wrote make the file the user's: it is neither
    // touched nor asked about again, like one the user put there.
    for (const std::string& name : deleted.changed) record_.Remove(name);
    if (!deleted.deleted.empty()) deletionReport_ = DeletedLines(deleted.deleted);
    if (deleted.failure) {
        EndBeforeCopying("Произошла ошибка при удалении песен с карты: " +
                         CauseText(*deleted.failure));
        return;
    }
    deletionsStopped_ = deleted.stopped;
    WriteBeforeCopying();
}

void CopyRun::StartWorker() {
    CopyProgress& progress = *this;
    worker_ = std::make_unique<CopyWorker>(plan_, writer_, record_,
                                           std::string(platform::NamePart(state_.PlaylistFile)),
                                           progress, stop_.get_token());
}

void CopyRun::WriteBeforeCopying() {
    OffThread(&CopyRun::WriteOnTheCard, &CopyRun::Written);
}

std::optional<std::string> CopyRun::MakeFolder(const std::string& folder) const {
    if (platform::DirectoryExists(folder)) return std::nullopt;
    const platform::CopyResult made = platform::CreateDir(folder);
    // Its message names the folder: no song has been tried.
    if (!made.ok()) return FolderFailureMessage(folder, made.error(), plan_.destination.kind);
    // The new folder's name is to last like the files in it. Should this fail, so do the writes
    // into the folder, and say why.
    (void)platform::SyncFolderOf(folder);
    return std::nullopt;
}

void CopyRun::ReadyForWriting(const std::string& folder) {
    // Before anything else is written into the folder; a destination that can't rename has
    // its files written once under their own names, and no use for one.
    if (plan_.destination.canRename)
        work_.emplace_back(folder, plan_.sources);
    else
        platform::RemoveLeftoverTempFiles(folder, plan_.sources);
}

std::optional<std::string> CopyRun::WriteOnTheCard() {
    if (!subfolder_.empty())
        if (std::optional<std::string> refused = MakeFolder(subfolder_)) return refused;
    ReadyForWriting(plan_.folder);
    // In order, so that the card stores them in order.
    for (const std::string& songFolder : plan_.songFolders) {
        const std::string folder = plan_.folder + songFolder;
        if (std::optional<std::string> refused = MakeFolder(folder)) return refused;
        ReadyForWriting(folder + "/");
    }
    if (const std::optional<PlaylistRefused> refused = WritePlanPlaylists(plan_, writer_))
        return PlaylistRefusedMessage(*refused, writer_.destination().kind);
    return std::nullopt;
}

void CopyRun::Written(std::optional<std::string> failure) {
    if (failure) {
        EndBeforeCopying(*failure);
        return;
    }
    if (!copyPhase_) BeginCopyPhase();
    // A stop meanwhile copies nothing, and the run ends as a stopped one does: the playlists
    // and the record brought in line with what was deleted.
    StartWorker();
}

void CopyRun::EndBeforeCopying(const std::string& message) {
    dialogs_.messageBox(message);
    // Once the copy phase has begun (after deletions), it ends here.
    if (copyPhase_) End(false);
    // What was deleted before the end is gone all the same.
    window_.ShowReport(AfterDeletions(ReportBeforeCopying(plan_, message, numbers_)));
    if (!copyPhase_) NotBegun();
}

CopyReport CopyRun::AfterDeletions(CopyReport report) const {
    if (!deletionReport_.empty()) report.text = deletionReport_ + "\n" + report.text;
    return report;
}

void CopyRun::ItemStarted(std::size_t item) {
    shown_.Offer(item);
}

void CopyRun::ItemFailed(std::size_t item, const platform::CopyError& error) {
    shown_.Flush();  // the failed file named before its failure is shown
    window_.Post([this, alive = std::weak_ptr(alive_), item, error] {
        if (alive.expired()) return;
        // The worker waits until the user has seen it. The box runs the event loop meanwhile:
        // a run stopped as the failure came may have ended by the time it closes.
        dialogs_.messageBox(
            CopyFailureMessage(plan_.items[item].source, error, plan_.destination.kind));
        if (!alive.expired() && worker_) worker_->GoOn();
    });
}

void CopyRun::Finished(RunOutcome outcome) {
    shown_.Flush();
    window_.Post([this, alive = std::weak_ptr(alive_), outcome = std::move(outcome)] {
        if (!alive.expired()) Conclude(outcome);
    });
}

void CopyRun::Conclude(RunOutcome outcome) {
    // Songs left undeleted for the stop leave the run unfinished, even with nothing to copy.
    if (deletionsStopped_ && !outcome.endingFailure) outcome.stoppedByUser = true;
    final_ = worker_->Progress();
    // An unfinished run got as far as what it copied: not the file it gave up, nor the
    // written ones that had not taken their names. A completed one, written as its files were
    // ready, got to its last file whichever it wrote last.
    if (outcome.Completed())
        final_.file = final_.files;
    else
        final_.bytes = outcome.copiedBytes;
    worker_.reset();  // its thread has only to return
    if (records_ != nullptr && outcome.recordWritten)
        records_->Adopt(plan_.folder, *std::exchange(outcome.recordWritten, std::nullopt));
    if (outcome.readBack.lostDataAfter) {
        dialogs_.messageBox(kCardLies);
    } else if (outcome.endingFailure) {
        std::string message =
            CopyFailureMessage(plan_.items[outcome.endingFailure->item].source,
                               outcome.endingFailure->error, plan_.destination.kind);
        if (outcome.playlistsNotUpdated)
            message += ". " + NotUpdatedText(outcome.playlistsNotUpdated->names);
        dialogs_.messageBox(message);
    } else if (outcome.playlistsNotUpdated) {
        dialogs_.messageBox(NotUpdatedText(outcome.playlistsNotUpdated->names) + ": " +
                            CauseText(outcome.playlistsNotUpdated->error));
    }
    End(outcome.Completed());
    window_.ShowReport(AfterDeletions(RunReport(plan_, outcome, numbers_)));
}

void CopyRun::End(bool completed) {
    work_.clear();
    window_.EndCopyPhase(completed);
    if (!subfolder_.empty()) {
        if (completed)
            state_.UnfinishedRunFolders.erase(subfolder_);
        else
            state_.UnfinishedRunFolders.insert(subfolder_);
    }
    // Last of all, after "Очистить список" emptied it; an unfinished run gets it back as well,
    // so the next run neither starts inside the sub-folder nor nests another one there.
    state_.DestFolder = saved_;
    running_ = false;
}

}  // namespace trekvoz
