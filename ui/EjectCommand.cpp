// «Извлечь карту»: what the window holds while the card is taken out, and forgets after.
#include "ui/TForm1.h"

namespace trekvoz {

void TForm1::HoldForRemoval(bool held) {
    Button5.setEnabled(!held);
    if (held) {
        copyEnabledBeforeRemoval_ = Button6.isEnabled();
        Button6.setEnabled(false);
    } else if (state_.DestFolder.empty()) {
        ApplyCopyEnableRule();  // the card is out
    } else {
        Button6.setEnabled(copyEnabledBeforeRemoval_);  // the card is still there, as it was
    }
}

void TForm1::ForgetDestination() {
    state_.DestFolder.clear();
    planning_.Forget();
    ShowDestinationLine(QString());
    Label4.SetCaption(QString());
}

}  // namespace trekvoz
