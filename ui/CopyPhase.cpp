#include "ui/CopyPhase.h"

namespace trekvoz {

void CopyPhase::HoldControls(const std::vector<QWidget*>& controls, QWidget* focus) {
    focusBeforeCopy_ = focus;
    heldControls_.clear();
    for (QWidget* control : controls) {
        heldControls_.emplace_back(control, control->isEnabled());
        control->setEnabled(false);
    }
}

void CopyPhase::ReleaseControls() {
    for (const auto& [control, enabled] : heldControls_) control->setEnabled(enabled);
    heldControls_.clear();
    if (focusBeforeCopy_ && focusBeforeCopy_->isEnabled()) focusBeforeCopy_->setFocus();
}

void CopyPhase::AskToStop(CopyRun& run) {
    // The question is up already, or was answered with a stop: the close is on its way.
    if (askingToStop_ || closeAfterRun_) return;
    askingToStop_ = true;
    const bool stop = dialogs_.question("Остановить копирование?", "Остановить", "Продолжить");
    askingToStop_ = false;
    // The run ended while the question was up, which went with it: the window stays with the
    // report, and closes when the user asks again.
    if (!run.Running()) return;
    if (stop) {
        closeAfterRun_ = true;
        run.Stop();
    }
}

void CopyPhase::RunEnded() {
    if (askingToStop_) dialogs_.withdrawQuestion();
}

}  // namespace trekvoz
