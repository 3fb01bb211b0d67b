// "Выберите папку назначения": the destination folder, and what the planning worker finds
// there: whether it is there, its free space, and whether it answers at all.
#include "platform/text/SizeText.h"
#include "ui/TForm1.h"

namespace trekvoz {

void TForm1::Button5Click() {
    const std::optional<std::string> chosen =
        dialogs_.selectDirectory("Выберити каталог для принятия mp3-файлов:",
                                 folders_.StartFolder(platform::StartOf::ChooseDestination));
    // A cancelled chooser keeps the folder there was, shown.
    if (!chosen) return;
    state_.DestFolder = *chosen;
    ShowDestinationLine(QString::fromStdString(state_.DestFolder));
    Label4.SetCaption(QString::fromUtf8("Свободно на диске: подсчёт…"));
    AskAboutDestination(true);
}

void TForm1::AskAboutDestination(bool chosen) {
    nextRun_.reset();
    ShowNextRun();
    LookAtListedSongs();
    planning_.Choose(Snapshot(), chosen);
}

void TForm1::PlanAnswered(const PlanAnswer& answer) {
    // The run holds the controls, and asks again when it ends.
    if (CopyRunning()) return;
    if (answer.facts) {
        // A folder gone since (a card pulled) stays chosen, with no room, until it is back.
        if (!answer.facts->exists && answer.chosen) {
            ShowFolderNotFound();
            return;
        }
        if (answer.chosen) folders_.RememberDestination(state_.DestFolder);
        state_.Destination = answer.facts->traits;
        state_.FreeSpaceUnknown = !answer.facts->freeSpaceMB;
        state_.FreeSpaceMB = answer.facts->freeSpaceMB.value_or(0);
    }
    if (answer.totals) nextRun_ = *answer.totals;
    ShowFreeSpace();
    ShowNextRun();
}

void TForm1::ShowFolderNotFound() {
    // No folder is kept that the window doesn't show.
    state_.DestFolder.clear();
    planning_.Forget();
    Label3.SetCaption(QString::fromUtf8("Директория не найдена. Попробуйте выбрать другую."));
    Label4.SetCaption(QString());
    nextRun_ = NextRunTotals();
    ShowNextRun();
}

void TForm1::ShowFreeSpace() {
    Label4.SetCaption(state_.FreeSpaceUnknown ? QString::fromUtf8("Свободно на диске: неизвестно")
                                              : QString::fromUtf8("Свободно на диске: ") +
                                                    QString::fromStdString(platform::FormatSizeText(
                                                        state_.FreeSpaceMB, numbers_)) +
                                                    QString::fromUtf8(" МБайт."));
}

void TForm1::FolderSilent() {
    Label4.SetCaption(QString::fromUtf8("Папка не отвечает"));
    ShowNextRun();  // which allows no copy meanwhile
}

void TForm1::WindowActivated() {
    // Another program may have written to the card meanwhile.
    if (!state_.DestFolder.empty() && !CopyRunning()) planning_.Look();
}

}  // namespace trekvoz
