// The grid and the size line: how the track list is shown.
#include "platform/system/SizeText.h"
#include "ui/TForm1.h"

namespace trekvoz {

void TForm1::ClearTrackList() {
    ClearTrackQueues(state_.tracks());
    ShowOnlyBlankRow();
    rowEntries_.clear();
    Label2.SetCaption(QString());
}

void TForm1::RefreshTrackView() {
    TrackList& tracks = state_.tracks();
    tracks.TotalSizeMB = 0;
    rowEntries_.clear();

    if (tracks.NameQueue.Count() == 0) {
        Label2.SetCaption(QString::fromUtf8("Плейлист пуст."));
        EmptyFirstRow();
    } else {
        StringGrid1.SetRowCount(tracks.NameQueue.Count() + 1);
        tracks.SizeQueue.Rewind();
        tracks.NameQueue.Rewind();
        int row = 1;
        for (std::int32_t position = 1; !tracks.NameQueue.AtEnd(); ++position) {
            const std::string name = tracks.NameQueue.ReadNext();
            const std::string size = tracks.SizeQueue.ReadNext();
            if (!PassesMp3Filter(name, state_.OnlyMp3)) continue;
            StringGrid1.SetRow(row, {QString::number(row), QString::fromStdString(name),
                                     QString::fromStdString(size)});
            if (size != kNotFoundSize)
                tracks.TotalSizeMB +=
                    platform::ParseSizeText(size, state_.DecimalSeparator).value_or(0.0);
            rowEntries_.push_back(position);
            ++row;
        }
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
    const std::string total =
        platform::FormatSizeText(state_.tracks().TotalSizeMB, state_.DecimalSeparator);
    Label2.SetCaption(QString::fromUtf8("Общий размер файлов: ") + QString::fromStdString(total) +
                      QString::fromUtf8(" МБайт"));
}

void TForm1::ShowOnlyBlankRow() {
    StringGrid1.SetRowCount(2);
    EmptyFirstRow();
}

void TForm1::EmptyFirstRow() {
    StringGrid1.SetRow(1, {QString(), QString(), QString()});
}

void TForm1::ApplyCopyEnableRule() {
    Button6.setEnabled(state_.CopyAllowed());
}

void TForm1::StringGrid1SelectCell(int /*column*/, int row, bool& /*canSelect*/) {
    state_.SelectedRow = row;
}

}  // namespace trekvoz
