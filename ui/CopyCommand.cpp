// "Копировать": the copy run, what it shows in the window, «Остановить», and the question on
// closing while files are copied.
#include "ui/TForm1.h"

namespace trekvoz {

CopyOptions TForm1::Options() const {
    CopyOptions options;
    options.writeMpl = CheckBox1.isChecked();
    options.writeM3u8 = CheckBox6.isChecked();
    options.makeSubfolder = CheckBox2.isChecked();
    options.translit = CheckBox4.isChecked();
    options.prefixed = CheckBox5.isChecked();
    return options;
}

void TForm1::Button6Click() {
    if (CopyRunning()) return;  // one run at a time; the button is disabled meanwhile anyway
    CopyRunWindow& window = *this;
    run_ = std::make_unique<CopyRun>(state_, window, dialogs_, numbers_);
    run_->Start();
}

void TForm1::StopButtonClick() {
    if (run_) run_->Stop();
}

void TForm1::BeginCopyPhase() {
    Label5.SetCaption(QString::fromUtf8("Пожалуйста, подождите. Идёт копирование файлов."));
    // The folder line shares its row with the notice.
    FitFolderLine(Label5.x());
    HoldControls();
    ProgressArea.Begin([this] { return run_->Progress(); });
    ProgressArea.StopButton().setFocus();
    repaint();
}

void TForm1::ShowCopying(const std::string& source) {
    // Only the file line changes from one file to the next: painting just the area it had and
    // has keeps a run of small files from spending its time on redrawing the grid.
    const QRect before = Label6.geometry();
    Label6.SetCaption(QString::fromUtf8("Копируется файл: ") + QString::fromStdString(source));
    repaint(before.united(Label6.geometry()));
    if (copyHook_) copyHook_(source);
}

void TForm1::EndCopyPhase(bool completed) {
    Label5.SetCaption(QString());
    Label6.SetCaption(QString());
    FitFolderLine(width());
    ReleaseControls();
    if (completed) {
        Button2.click();
    } else {
        // The list stays; what is on the card now counts for the next run.
        ApplyCopyEnableRule();
    }
    ProgressArea.End();
}

void TForm1::ShowReport(const std::string& report) {
    ProgressArea.ShowReport(report);
    // Asked to stop on closing: the run has ended, so the window closes now.
    if (std::exchange(closeAfterRun_, false))
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TForm1::HoldControls() {
    focusBeforeCopy_ = focusWidget();
    heldControls_.clear();
    for (QWidget* control : DesignedControls()) {
        heldControls_.emplace_back(control, control->isEnabled());
        control->setEnabled(false);
    }
}

void TForm1::ReleaseControls() {
    for (const auto& [control, enabled] : heldControls_) control->setEnabled(enabled);
    heldControls_.clear();
    if (focusBeforeCopy_ && focusBeforeCopy_->isEnabled()) focusBeforeCopy_->setFocus();
}

bool TForm1::MayCloseDuringCopy() {
    // The question is up already, or was answered with a stop: the close is on its way.
    if (askingToStop_ || closeAfterRun_) return false;
    askingToStop_ = true;
    const bool stop = dialogs_.question("Остановить копирование?", "Остановить", "Продолжить");
    askingToStop_ = false;
    // The run ended while the question was up: nothing left to stop.
    if (!CopyRunning()) return true;
    if (stop) {
        closeAfterRun_ = true;
        run_->Stop();
    }
    return false;
}

void TForm1::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

}  // namespace trekvoz
