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

bool CopyPhase::MayClose(CopyRun& run) {
    // The question is up already, or was answered with a stop: the close is on its way.
    if (askingToStop_ || closeAfterRun_) return false;
    askingToStop_ = true;
    const bool stop = dialogs_.question("Остановить копирование?", "Остановить", "Продолжить");
    askingToStop_ = false;
    // The run ended while the question was up: nothing left to stop.
    if (!run.Running()) return true;
    if (stop) {
        closeAfterRun_ = true;
        run.Stop();
    }
    return false;
}

}  // namespace trekvoz
