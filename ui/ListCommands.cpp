// "Открыть плейлист", "Добавить файл в список", "Удалить файл из списка", "Очистить список"
// and "Работать только с mp3", and the routines they share that rebuild and clear the view.
#include "core/FileKinds.h"
#include "core/PlaylistReader.h"
#include "core/playlists/PlaylistFormat.h"
#include "platform/system/FileSystem.h"
#include "ui/TForm1.h"

namespace trekvoz {

namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Every format the reader knows first, then one for each format, Winamp's first:
// "Все плейлисты (m3u, m3u8, …)|*.m3u;*.m3u8;…|WINAMP playlist *.m3u|*.m3u|Плейлист M3U8 …".
std::string PlaylistFilter() {
    QStringList names;
    QStringList patterns;
    QStringList eachFormat;
    for (const playlists::PlaylistKind& kind : playlists::kPlaylistKinds) {
        const QString pattern = QLatin1Char('*') + Utf8(kind.extension);
        names << Utf8(kind.extension.substr(1));
        patterns << pattern;
        eachFormat << Utf8(kind.description) + QLatin1Char(' ') + pattern + QLatin1Char('|') +
                          pattern;
    }
    return (QString::fromUtf8("Все плейлисты (") + names.join(QStringLiteral(", ")) +
            QStringLiteral(")|") + patterns.join(QLatin1Char(';')) + QLatin1Char('|') +
            eachFormat.join(QLatin1Char('|')))
        .toStdString();
}

// "Музыка (*.mp3, *.wav, …)|*.mp3;*.wav;…", one pattern for each music extension.
std::string MusicFilter() {
    QStringList patterns;
    for (const std::string_view extension : kMusicExtensions)
        patterns << QStringLiteral("*.") + Utf8(extension);
    return (QString::fromUtf8("Музыка (") + patterns.join(QStringLiteral(", ")) +
            QStringLiteral(")|") + patterns.join(QLatin1Char(';')))
        .toStdString();
}

// What Label1 says before the path of a file refused as a playlist.
QString RefusalText(PlaylistRefusal refusal) {
    switch (refusal) {
        case PlaylistRefusal::TooLarge:
            return QString::fromUtf8("Файл слишком велик для плейлиста: ");
        case PlaylistRefusal::NotAPlaylist:
            break;
    }
    return QString::fromUtf8("Файл не похож на плейлист: ");
}

}  // namespace

void TForm1::Button1Click() {
    const std::optional<std::string> chosen =
        dialogs_.openFile(PlaylistFilter(), folders_.StartFolder(platform::StartOf::OpenPlaylist));
    if (chosen) OpenPlaylist(*chosen);
}

// A refused file leaves the list and the playlist it came from as they were: the next run
// must not take its name, nor delete songs of a playlist of that name.
void TForm1::OpenPlaylist(const std::string& path) {
    if (!platform::FileExists(path)) {
        state_.PlaylistFile = path;
        Label1.SetCaption(QString::fromUtf8("Ошибка. Плейлист не найден. Попробуйте еще раз."));
        return;
    }
    const platform::Expected<PlaylistBytes, PlaylistRefusal> playlist = ReadPlaylistBytes(path);
    if (!playlist.ok()) {
        Label1.SetCaption(RefusalText(playlist.error()) + QString::fromStdString(path));
        return;
    }
    state_.PlaylistFile = path;
    folders_.RememberPlaylist(path);
    Label1.SetCaption(QString::fromStdString(path));
    LoadPlaylist(*playlist);
}

void TForm1::LoadPlaylist(const PlaylistBytes& playlist) {
    // The chosen folder stays chosen and shown, for this playlist too.
    listCopied_ = false;
    state_.tracks().TotalBytes = 0;
    ClearTrackList();
    ReadPlaylistEntries(state_.tracks(), playlist, numbers_);
    RefreshTrackView();
}

void TForm1::Button4Click() {
    const std::vector<std::string> chosen =
        dialogs_.openFiles(MusicFilter(), folders_.StartFolder(platform::StartOf::AddMusicFile));
    if (chosen.empty()) return;
    for (const std::string& file : chosen) AddMusicFile(file);
    folders_.RememberAddedFile(chosen.back());
    ApplyCopyEnableRule();
}

void TForm1::AddMusicFile(const std::string& path) {
    AddTrackFile(state_.tracks(), path, numbers_);
    listed_.reset();
    listCopied_ = false;
    listView_.ShowAppended();
}

void TForm1::Button3Click() {
    const std::vector<int> rows = StringGrid1.SelectedRows();
    state_.tracks().RemoveEntries(listView_.SelectedEntries());
    RefreshTrackView();
    listView_.SelectAfterRemoval(rows);
}

void TForm1::Button2Click() {
    state_.DestFolder.clear();
    planning_.Forget();
    listCopied_ = false;
    Label4.SetCaption(QString());
    ShowDestinationLine(QString());
    Button4.setEnabled(false);
    Button3.setEnabled(false);
    Button6.setEnabled(false);
    ShowNoPlaylist();
    ClearTrackList();
}

void TForm1::CheckBox3Click() {
    state_.OnlyMp3 = CheckBox3.isChecked();
    RefreshTrackView();
}

void TForm1::RefreshTrackView() {
    listed_.reset();
    if (listView_.Rebuild()) {
        ApplyCopyEnableRule();
    } else {
        LookAtListedSongs();  // none listed: nothing to look at
    }
    Button4.setEnabled(true);
    Button3.setEnabled(true);
}

void TForm1::ClearTrackList() {
    ClearTrackQueues(state_.tracks());
    listed_.reset();
    listView_.Clear();
    LookAtListedSongs();  // the list is empty: the looks stop
}

void TForm1::StringGrid1SelectCell(int /*column*/, int row, bool& /*canSelect*/) {
    state_.SelectedRow = row;
}

}  // namespace trekvoz
