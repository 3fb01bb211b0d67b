#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "copy/plan/CardDeletions.h"
#include "copy/plan/CopyOptions.h"
#include "copy/plan/CopyPlan.h"
#include "copy/record/CardRecord.h"
#include "copy/run/CopyProgress.h"
#include "copy/run/PacedPoster.h"
#include "copy/run/RunOutcome.h"
#include "copy/run/RunProgress.h"
#include "copy/texts/CopyReport.h"
#include "copy/texts/ProgressText.h"
#include "core/ProgramState.h"
#include "platform/system/Dialogs.h"
#include "platform/write/WorkFolder.h"

namespace trekvoz {

class CopyWorker;
class DeletionRun;

// What the copy run needs of the main window.
class CopyRunWindow {
  public:
    virtual ~CopyRunWindow() = default;

    // The options, read when the run begins.
    virtual CopyOptions Options() const = 0;

    // The run looks at the card and plans, off the window's thread: a short notice shown, and
    // the controls but the progress area disabled, «Остановить» too. Either the copy phase
    // follows, or EndPreparing().
    virtual void BeginPreparing() = 0;
    // The run ended before its copy phase: the controls as they were.
    virtual void EndPreparing() = 0;
    // The copy phase's notice shown and painted; «Остановить» enabled.
    virtual void BeginCopyPhase() = 0;
    // Names the file being copied, painted at once. Told at most every kShownEvery: of the
    // files begun meanwhile, only the last.
    virtual void ShowCopying(const std::string& source) = 0;
    // Labels cleared and the controls as they were; then, after a completed run, the list
    // cleared as "Очистить список" does. An unfinished run keeps the list, so the user sees
    // what was meant.
    virtual void EndCopyPhase(bool completed) = 0;
    // The run's report, after its end; none when it ends on an empty destination or an
    // existing sub-folder, whose message says it all.
    virtual void ShowReport(const CopyReport& report) = 0;

    // Runs `call` on the window's thread, from its event loop. Callable from any thread.
    virtual void Post(std::function<void()> call) = 0;
};

// One press of "Копировать". Every step that reads or writes the card runs on a thread of
// its own while the window's thread goes on with its event loop: the look at the card and the
// plan, then, back on the window's thread, the questions; the songs the user agreed to delete
// are deleted, what comes before the first file is written, and the files copied; the run
// ends when the worker has reported its end there. Whether it completes or not, DestFolder ends as
// it was when the run began.
class CopyRun final : private CopyProgress {
  public:
    // However fast the files go, the window is told of the one being copied no more often: it
    // keeps up, and a click on «Остановить» is taken at once.
    static constexpr std::chrono::milliseconds kShownEvery{50};

    // `numbers`: how the report writes its figures.
    // `records`, when given, keeps the card's record between runs (read again only when it
    // changed); it must outlive the run.
    CopyRun(ProgramState& state, CopyRunWindow& window, platform::Dialogs& dialogs,
            platform::NumberFormat numbers = {}, KeptCardRecord* records = nullptr);
    CopyRun(const CopyRun&) = delete;
    CopyRun& operator=(const CopyRun&) = delete;
    ~CopyRun() override;

    void Start();
    // From Start() until the run has ended.
    bool Running() const { return running_; }
    // The user's stop. Before the copy phase the run then ends without one; during the
    // deletions it ends them before the next song, and the run then ends as a stopped one.
    void Stop();
    // How far the copy phase has got; after its end, how far it got.
    RunProgress Progress() const;

  private:
    // What the run found on the card before its copy phase, looked at off the window's thread.
    struct Looks {
        std::optional<std::string> subfolderRefused;  // the advice, when another folder is there
        // Keeping the card in step with the playlist: the songs it no longer lists, which go
        // once the user agrees; nothing when none is to be asked about.
        std::optional<std::vector<RecordedFile>> deletions;
        std::uint64_t toWriteAlone = 0;  // bytes on the card, should none of them go
    };

    // `work` on a thread of its own, then `then` with its result on the window's thread.
    template <typename Result>
    void OffThread(Result (CopyRun::*work)(), void (CopyRun::*then)(Result));
    // Off the window's thread: the destination, the sub-folder, what a cut-off run left, the
    // record, the plan and the songs that may go.
    Looks LookAtTheCard();
    // Of the record's songs, those the playlist no longer lists; the report's line instead,
    // and nothing, when none may go.
    std::optional<std::vector<RecordedFile>> ChooseWhatGoes();
    // Back on the window's thread: the stops before the copy phase, and the question.
    void Looked(Looks looks);
    // The user's answer on the songs that may go. False when the run ends here.
    bool KeepInStep(const std::vector<RecordedFile>& chosen, std::uint64_t toWriteAlone);
    void BeginCopyPhase();
    // The run ends before its copy phase.
    void NotBegun();
    // The songs chosen deleted on a thread of their own, as the copy phase begins: each one's
    // bytes are read before it goes, which a slow card makes long.
    void StartDeleting();
    // Back on the window's thread: what the deletions did kept in the record and the report,
    // then on to the copying unless they failed.
    void Deleted(const DeletionResult& deleted);
    // The sub-folder, the work folder and the playlists, off the window's thread; then the
    // worker, unless the card refused one of them, which ends the run.
    void WriteBeforeCopying();
    std::optional<std::string> WriteOnTheCard();  // the failure's message
    // Makes `folder` unless it is there; the message when the card refused it.
    std::optional<std::string> MakeFolder(const std::string& folder) const;
    // The folder's work folder made, or what a cut-off run left there removed.
    void ReadyForWriting(const std::string& folder);
    void Written(std::optional<std::string> failure);
    void StartWorker();
    // The card refused what comes before the first file: its message, then the report says so.
    void EndBeforeCopying(const std::string& message);
    // The report, after the lines of what the deletions did, if anything.
    CopyReport AfterDeletions(CopyReport report) const;
    void End(bool completed);

    // CopyProgress: called on the worker's thread, handed on to the window's.
    void ItemStarted(std::size_t item) override;
    void ItemFailed(std::size_t item, const platform::CopyError& error) override;
    void Finished(RunOutcome outcome) override;

    void Conclude(RunOutcome outcome);

    ProgramState& state_;
    CopyRunWindow& window_;
    platform::Dialogs& dialogs_;
    const platform::NumberFormat numbers_;
    std::string saved_;           // DestFolder when the run began
    std::string subfolder_;       // the sub-folder this run writes into, if any
    std::string deletionReport_;  // what the deletions leave in the report, before the rest
    CopyOptions options_;         // as the run began
    bool running_ = false;
    bool copyPhase_ = false;         // begun
    bool deletionsStopped_ = false;  // some chosen songs left for the user's stop
    // What the worker posts to the window's thread holds this only weakly, so a call that
    // arrives after the run is gone does nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    CopyPlan plan_;
    platform::CardWriter writer_;
    KeptCardRecord* records_;
    CardRecord record_;  // the card's record when the run began
    // Of each folder the run writes into, from before its first write to the end.
    std::list<platform::WorkFolder> work_;
    std::vector<RecordedFile> toDelete_;  // as the user agreed
    RunProgress final_;                   // while no worker runs
    PacedPoster shown_;                   // the item being copied, to ShowCopying()
    // The user's stop: the deletions, the worker, its encoders and its flushers all hear it.
    std::stop_source stop_;
    std::unique_ptr<DeletionRun> deleter_;  // it reads the plan and toDelete_ until it is gone
    // What comes before the copy phase, one step at a time: the state, the plan and the
    // record are its alone until it has handed back.
    std::jthread helper_;
    std::unique_ptr<CopyWorker> worker_;  // last: it reads the plan until it is gone
};

}  // namespace trekvoz
