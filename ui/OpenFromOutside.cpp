// Files handed over from outside: the command line's files and drops onto the window.
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "platform/system/FileSystem.h"
#include "ui/TAboutBox.h"
#include "ui/TForm1.h"

namespace trekvoz {

namespace {

// What a drag carries, sorted; whatever is not a file on disk (a folder named like a song, a
// file gone since, a web address) counts as neither kind.
FileSelection DraggedFiles(const QMimeData& data) {
    std::vector<std::string> localFiles;
    std::vector<std::string> elsewhere;
    for (const QUrl& url : data.urls()) {
        std::string path = url.isLocalFile() ? url.toLocalFile().toStdString() : std::string();
        if (!path.empty() && platform::FileExists(path)) {
            localFiles.push_back(std::move(path));
        } else {
            elsewhere.push_back(url.toString().toStdString());
        }
    }
    FileSelection files = SortFiles(localFiles);
    files.others.insert(files.others.end(), elsewhere.begin(), elsewhere.end());
    return files;
}

}  // namespace

void TForm1::OpenFiles(const FileSelection& files) {
    ProgressArea.Clear();
    if (files.playlist) OpenPlaylist(*files.playlist);
    for (const std::string& file : files.musicFiles) AddMusicFile(file);
    if (!files.musicFiles.empty()) {
        folders_.RememberAddedFile(files.musicFiles.back());
        ApplyCopyEnableRule();
        // Files added before any list was shown can be removed and added to like any others.
        Button4.setEnabled(true);
        Button3.setEnabled(true);
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    AnswerDrag(*event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    AnswerDrag(*event);
}

void TForm1::dropEvent(QDropEvent* event) {
    if (const std::optional<FileSelection> files = AnswerDrag(*event)) OpenFiles(*files);
}

std::optional<FileSelection> TForm1::AnswerDrag(QDropEvent& event) const {
    // Qt hands drags to a disabled window too, so the window's own state decides.
    const bool busy = CopyRunning() || (aboutBox_ != nullptr && aboutBox_->isVisible());
    std::optional<FileSelection> files;
    if (!busy && (event.possibleActions() & Qt::CopyAction))
        files = DraggedFiles(*event.mimeData());
    if (files && files->TakenWhole()) {
        event.setDropAction(Qt::CopyAction);
        event.accept();
        return files;
    }
    event.setDropAction(Qt::IgnoreAction);
    event.ignore();
    return std::nullopt;
}

}  // namespace trekvoz
