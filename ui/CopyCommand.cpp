// "Копировать": the copy run, and what it shows in the window.
#include "ui/TForm1.h"

namespace trekvoz {

void TForm1::Button6Click() {
    if (CopyRunning()) return;  // one run at a time; the window is disabled meanwhile anyway
    CopyRunWindow& window = *this;
    run_ = std::make_unique<CopyRun>(state_, window, dialogs_);
    run_->Start();
}

void TForm1::BeginCopyPhase() {
    Label5.SetCaption(QString::fromUtf8("Пожалуйста, подождите. Идёт копирование файлов."));
    // The folder line shares its row with the notice.
    FitFolderLine(Label5.x());
    repaint();
    setEnabled(false);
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
    setEnabled(true);
    if (completed) Button2.click();
}

void TForm1::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

}  // namespace trekvoz
