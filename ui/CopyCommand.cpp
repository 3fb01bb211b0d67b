// "Копировать": the copy run, what it shows in the window, «Остановить», and the copy-enable
// rule on the plans of the next run that the planning worker makes.
#include "copy/CopyEnableRule.h"
#include "copy/texts/CopyReport.h"
#include "ui/TForm1.h"

namespace trekvoz {

CopyOptions TForm1::Options() const {
    CopyOptions options;
    options.writeMpl = CheckBox1.isChecked();
    options.writeM3u8 = WriteM3u8Box.isChecked();
    options.deleteRemoved = DeleteRemovedBox.isChecked();
    options.makeSubfolder = CheckBox2.isChecked();
    options.translit = CheckBox4.isChecked();
    options.prefixed = CheckBox5.isChecked();
    options.readBack = CheckOnCardBox.isChecked();
    options.conversion = ChosenConversion();
    options.player = playerSettings_;
    return options;
}

void TForm1::Button6Click() {
    if (CopyRunning()) return;  // one run at a time; the button is disabled meanwhile anyway
    // A song changed since it was looked at would go as it is: it is looked at again first.
    if (LooksPending()) {
        ApplyCopyEnableRule();
        return;
    }
    CopyRunWindow& window = *this;
    run_ = std::make_unique<CopyRun>(state_, window, dialogs_, numbers_, &cardRecords_);
    run_->Start();
}

void TForm1::StopButtonClick() {
    if (run_) run_->Stop();
}

void TForm1::BeginPreparing() {
    Label5.SetCaption(QString::fromUtf8("Пожалуйста, подождите. Идёт подготовка к копированию."));
    copyPhase_.HoldControls(DesignedControls(), focusWidget());
}

void TForm1::EndPreparing() {
    Label5.SetCaption(QString());
    copyPhase_.RunEnded();
    copyPhase_.ReleaseControls();
    // What the run may have made on the card counts for the next.
    if (!state_.DestFolder.empty()) AskAboutDestination(false);
    if (copyPhase_.TakeCloseAfterRun())
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    LetTheRunGo();
}

void TForm1::BeginCopyPhase() {
    Label5.SetCaption(QString::fromUtf8("Пожалуйста, подождите. Идёт копирование файлов."));
    ProgressArea.Begin([this] { return run_->Progress(); });
    ProgressArea.StopButton().setFocus();
    repaint();
}

void TForm1::ShowCopying(const std::string& source) {
    // Only the file line is painted at once: a run of small files spends no time on redrawing
    // the grid, whose current row follows when the window next paints.
    Label6.SetCaption(QString::fromUtf8("Копируется файл: ") + QString::fromStdString(source));
    Label6.repaint();
    listView_.ShowCurrentSource(source);
    if (copyHook_) copyHook_(source);
}

void TForm1::EndCopyPhase(bool completed) {
    const std::string destination = state_.DestFolder;
    Label5.SetCaption(QString());
    Label6.SetCaption(QString());
    copyPhase_.RunEnded();
    copyPhase_.ReleaseControls();
    if (completed) {
        Button2.click();
        // The folder stays chosen, and shown, for the next playlist.
        state_.DestFolder = destination;
        ShowDestinationLine(QString::fromStdString(destination));
        listCopied_ = true;
    }
    // The run changed the folder, its record and its free space, however it ended.
    ShowFreeSpace();
    AskAboutDestination(false);
    ProgressArea.End();
}

void TForm1::ShowReport(const CopyReport& report) {
    ProgressArea.ShowReport(report.text);
    if (report.cardMayGo) cardRemoval_.Offer(state_.DestFolder);
    // Asked to stop on closing: the run has ended, so the window closes now.
    if (copyPhase_.TakeCloseAfterRun())
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    LetTheRunGo();
}

void TForm1::LetTheRunGo() {
    // Once the run has said all, what it held goes with it (its plan, the record as it began),
    // not at the next press: a library's worth of memory between runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (run_ && !run_->Running()) run_.reset();
        },
        Qt::QueuedConnection);
}

void TForm1::ApplyCopyEnableRule() {
    LookAtListedSongs();
    if (!state_.DestFolder.empty()) {
        planning_.Plan(Snapshot());
        return;
    }
    nextRun_ = NextRunTotals();  // no folder: nothing to plan, nothing to copy
    ShowNextRun();
}

PlanSnapshot TForm1::Snapshot() {
    if (!listed_) listed_ = SnapshotOf(state_.tracks());
    return {state_.DestFolder, state_.PlaylistFile, state_.OnlyMp3, Options(), listed_};
}

void TForm1::ShowNextRun() {
    const bool allowed =
        nextRun_ && !listCopied_ && !planning_.Silent() && !cardRemoval_.TakingOut() &&
        CopyAllowedByTotals(nextRun_->toWrite, KnownFreeSpaceMB(state_), nextRun_->freed);
    Button6.setEnabled(allowed);
    if (!nextRun_)
        listView_.ShowBytesBeingCounted();
    else if (const std::optional<PlanTotals>& toWrite = nextRun_->toWrite)
        listView_.ShowBytesToWrite(toWrite->bytes, toWrite->pending > 0);
    else
        listView_.ShowBytesToWrite(std::nullopt);
}

void TForm1::NamingOptionClick() {
    ApplyCopyEnableRule();
}

void TForm1::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

}  // namespace trekvoz
