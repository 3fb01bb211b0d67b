// The grid and the size line: how the track list is shown.
#include "copy/CopyEnableRule.h"
#include "platform/system/SizeText.h"
#include "ui/TForm1.h"

namespace trekvoz {

namespace {

// Why a "Не найден!" entry has no file, for its tooltip; empty when nothing is known.
QString WhyMissing(const TrackDetails& details) {
    const QString path = QString::fromStdString(details.lookedUp);
    switch (details.missing) {
        case MissingReason::NoSuchFile:
            return QString::fromUtf8("Файл не найден: ") + path;
        case MissingReason::Folder:
            return QString::fromUtf8("Это папка, а не файл: ") + path;
        case MissingReason::NotAFile:
            return QString::fromUtf8("Это не файл, а устройство или канал: ") + path;
        case MissingReason::Stream:
            return QString::fromUtf8("Поток из сети, а не файл");
        case MissingReason::Unreadable:
            return QString::fromUtf8("Не удаётся прочитать адрес");
        case MissingReason::None:
            break;
    }
    return {};
}

}  // namespace

void TForm1::ClearTrackList() {
    ClearTrackQueues(state_.tracks());
    ShowOnlyBlankRow();
    rowEntries_.clear();
    Label2.SetCaption(QString());
    totalLineShown_ = false;
}

void TForm1::RefreshTrackView() {
    TrackList& tracks = state_.tracks();
    tracks.TotalSizeMB = 0;
    rowEntries_.clear();

    if (tracks.Count() == 0) {
        Label2.SetCaption(QString::fromUtf8("Плейлист пуст."));
        totalLineShown_ = false;
        EmptyFirstRow();
    } else {
        StringGrid1.SetRowCount(tracks.Count() + 1);
        int row = 1;
        tracks.ForEachEntry([&](const TrackEntry& entry) {
            if (!PassesMp3Filter(entry.name, state_.OnlyMp3)) return;
            StringGrid1.SetRow(row, {QString::number(row), QString::fromStdString(entry.name),
                                     QString::fromStdString(entry.sizeText)});
            if (!entry.Found()) StringGrid1.SetCellHint(2, row, WhyMissing(*entry.details));
            if (entry.sizeText != kNotFoundSize)
                tracks.TotalSizeMB +=
                    platform::ParseSizeText(entry.sizeText, numbers_).value_or(0.0);
            rowEntries_.push_back(entry.position);
            ++row;
        });
        if (row == 1) {
            ShowOnlyBlankRow();
        } else {
            StringGrid1.SetRowCount(row);
        }
        ShowTotalLine();
        ApplyCopyEnableRule();
    }
    Button4.setEnabled(true);
    Button3.setEnabled(true);
}

void TForm1::ShowTotalLine() {
    const std::string total = platform::FormatSizeText(state_.tracks().RoundedTotalMB(), numbers_);
    std::string line = "Общий размер файлов: " + total + " МБайт";
    // Files on the card already, and the card's allocation units, make a run write other
    // than the total: said in the total's own megabytes.
    if (toWriteBytes_) {
        const std::string toWrite =
            platform::FormatSizeText(SizeInMegabytes(*toWriteBytes_), numbers_);
        if (toWrite != total) line += "\nБудет записано: " + toWrite + " МБайт";
    }
    Label2.SetCaption(QString::fromStdString(line));
    totalLineShown_ = true;
}

void TForm1::ShowOnlyBlankRow() {
    StringGrid1.SetRowCount(2);
    EmptyFirstRow();
}

void TForm1::EmptyFirstRow() {
    StringGrid1.SetRow(1, {QString(), QString(), QString()});
}

void TForm1::ApplyCopyEnableRule() {
    toWriteBytes_ = BytesToWrite(state_, Options());
    Button6.setEnabled(CopyAllowed(toWriteBytes_, state_.FreeSpaceMB));
    if (totalLineShown_) ShowTotalLine();
}

void TForm1::NamingOptionClick() {
    ApplyCopyEnableRule();
}

void TForm1::StringGrid1SelectCell(int /*column*/, int row, bool& /*canSelect*/) {
    state_.SelectedRow = row;
}

}  // namespace trekvoz
