// "Выберите папку назначения": the destination folder and its free space.
#include "copy/FreeSpaceMB.h"
#include "platform/system/FileSystem.h"
#include "platform/system/SizeText.h"
#include "ui/TForm1.h"

namespace trekvoz {

void TForm1::Button5Click() {
    state_.DestFolder.clear();
    const std::optional<std::string> chosen =
        dialogs_.selectDirectory("Выберити каталог для принятия mp3-файлов:",
                                 folders_.StartFolder(platform::StartOf::ChooseDestination));
    if (!chosen) return;
    state_.DestFolder = *chosen;

    if (!platform::DirectoryExists(state_.DestFolder)) {
        Label3.SetCaption(QString::fromUtf8("Директория не найдена. Попробуйте выбрать другую."));
        Button6.setEnabled(false);
        // No folder to write into: the size line says no more than the total.
        listView_.ShowBytesToWrite(std::nullopt);
        return;
    }
    folders_.RememberDestination(state_.DestFolder);
    // Read now and kept: a run reads it again only when it has changed.
    (void)cardRecords_.Read(state_.DestFolder + (state_.DestFolder.ends_with('/') ? "" : "/"));
    ShowDestinationLine(QString::fromStdString(state_.DestFolder));
    state_.Destination = platform::DestinationTraitsOf(state_.DestFolder);
    const std::optional<double> free =
        DestinationFreeSpaceMB(state_.DestFolder, state_.Destination);
    state_.FreeSpaceUnknown = !free;
    state_.FreeSpaceMB = free.value_or(0);
    Label4.SetCaption(
        free ? QString::fromUtf8("Свободно на диске: ") +
                   QString::fromStdString(platform::FormatSizeText(state_.FreeSpaceMB, numbers_)) +
                   QString::fromUtf8(" МБайт.")
             : QString::fromUtf8("Свободно на диске: неизвестно"));
    ApplyCopyEnableRule();
}

}  // namespace trekvoz
