// "Копировать": the copy run, and what it shows in the window.
#include <QEventLoop>
#include <QThread>
#include <memory>

#include "platform/system/FileCopy.h"
#include "ui/TForm1.h"

namespace trekvoz {

void TForm1::Button6Click() {
    RunCopy(state_, *this, dialogs_);
}

void TForm1::BeginCopyPhase() {
    copyPhase_ = true;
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

bool TForm1::CopyOneFile(const std::string& source, const std::string& target) {
    // The copy runs beside the GUI thread so that the desktop never finds the window hung;
    // user input stays out meanwhile, and nothing else touches the track list.
    bool copied = false;
    QEventLoop waiting;
    const std::unique_ptr<QThread> worker(
        QThread::create([&] { copied = platform::CopyFileA(source, target); }));
    connect(worker.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    worker->start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    return copied;
}

void TForm1::EndCopyPhase() {
    Label5.SetCaption(QString());
    Label6.SetCaption(QString());
    FitFolderLine(width());
    setEnabled(true);
    copyPhase_ = false;
    Button2.click();
}

}  // namespace trekvoz
