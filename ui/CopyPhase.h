#pragma once

#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

#include "copy/CopyRun.h"
#include "platform/system/Dialogs.h"

namespace trekvoz {

// The window's side of the copy phase: the controls it holds disabled, each given back its
// own state at the end, the focus given back, and the question on closing meanwhile.
class CopyPhase final {
  public:
    explicit CopyPhase(platform::Dialogs& dialogs) : dialogs_(dialogs) {}

    // Disables `controls`, remembering each one's state and where the focus was.
    void HoldControls(const std::vector<QWidget*>& controls, QWidget* focus);
    void ReleaseControls();
    // Closing while `run` copies: asks whether to stop; the window closes once a run so
    // stopped has ended (TakeCloseAfterRun), never while it copies.
    void AskToStop(CopyRun& run);
    // The run has ended: the question, if it is up, has nothing left to ask.
    void RunEnded();
    // True once after a run that the close question stopped: the window closes now.
    bool TakeCloseAfterRun() { return std::exchange(closeAfterRun_, false); }

  private:
    platform::Dialogs& dialogs_;
    std::vector<std::pair<QWidget*, bool>> heldControls_;  // with their state before the copy
    QPointer<QWidget> focusBeforeCopy_;
    bool askingToStop_ = false;
    bool closeAfterRun_ = false;
};

}  // namespace trekvoz
