#pragma once

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "copy/plan/CardDeletions.h"
#include "copy/plan/CopyOptions.h"
#include "copy/plan/CopyPlan.h"
#include "copy/record/CardRecord.h"
#include "copy/run/CopyProgress.h"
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

    // The copy phase's notice shown and painted; the controls but the progress area and
    // «Остановить» disabled.
    virtual void BeginCopyPhase() = 0;
    // Names the file about to be copied, painted at once.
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

// One press of "Копировать". The steps before the copy phase run in Start(); the songs the
// user agreed to delete are deleted, and then the files copied, by threads of their own while
// the window's thread goes on with its event loop, and the run ends when the worker has
// reported its end there. Whether it completes or not, DestFolder ends as it was when the run
// began.
class CopyRun final : private CopyProgress {
  public:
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
    // The user's stop; nothing outside the copy phase. During the deletions it ends them
    // before the next song, and the run then ends as a stopped one.
    void Stop();
    // How far the copy phase has got; after its end, how far it got.
    RunProgress Progress() const;

  private:
    // Up to the copy phase: the stops before it, the question and, unless songs are to be
    // deleted first, what is written before the first file; false when the run ends before it.
    bool Prepare();
    // Keeping the card in step with the playlist: which songs it no longer lists go, once the
    // user agrees. False when the run ends here.
    bool KeepInStep();
    // The songs chosen deleted on a thread of their own, as the copy phase begins: each one's
    // bytes are read before it goes, which a slow card makes long.
    void StartDeleting();
    // Back on the window's thread: what the deletions did kept in the record and the report,
    // then on to the copying unless they failed.
    void Deleted(const DeletionResult& deleted);
    // The sub-folder, the work folder and the playlists; false when the card refused one of
    // them, which ended the run.
    bool WriteBeforeCopying();
    void StartWorker();
    // Makes `folder` unless it is there; false when the card refused it, which ended the run.
    bool MakeFolder(const std::string& folder);
    // The folder's work folder made, or what a cut-off run left there removed.
    void ReadyForWriting(const std::string& folder);
    // The card refused what comes before the first file: its message, then the report says so.
    // False, for WriteBeforeCopying() to return.
    bool EndBeforeCopying(const std::string& message);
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
    std::vector<RecordedSong> toDelete_;  // as the user agreed
    RunProgress final_;                   // while no worker runs
    // The user's stop: the deletions, the worker, its encoders and its flushers all hear it.
    std::stop_source stop_;
    std::unique_ptr<DeletionRun> deleter_;  // it reads the plan and toDelete_ until it is gone
    std::unique_ptr<CopyWorker> worker_;    // last: it reads the plan until it is gone
};

}  // namespace trekvoz
