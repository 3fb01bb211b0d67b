// The grid and the size line: how the track list is shown.
#include "ui/TrackListView.h"

#include <QHeaderView>
#include <algorithm>

#include "core/TrackList.h"
#include "platform/text/SizeText.h"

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

TrackListView::TrackListView(ProgramState& state, const platform::NumberFormat& numbers,
                             platform::StringGrid& grid, platform::ElidedLabel& sizeLine,
                             platform::ElidedLabel& toWriteLine)
    : state_(state),
      numbers_(numbers),
      grid_(grid),
      sizeLine_(sizeLine),
      toWriteLine_(toWriteLine) {
    // The names take what room there is, keeping their extension when cut; the sizes, right
    // aligned, have room for a missing file's marker and for a film's megabytes.
    grid_.horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid_.setTextElideMode(Qt::ElideMiddle);
    grid_.SetColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    grid_.FitColumnTo(
        2, {QString::fromUtf8(kNotFoundSize.data(), static_cast<qsizetype>(kNotFoundSize.size())),
            QString::fromStdString(platform::FormatSizeText(99999.99, numbers_))});
    FitNumberColumn();
}

void TrackListView::Clear() {
    rows_.clear();
    copiedRow_ = 0;
    ShowOnlyBlankRow();
    sizeLine_.SetCaption(QString());
    toWriteLine_.SetCaption(QString());
    totalLineShown_ = false;
}

bool TrackListView::Rebuild() {
    TrackList& tracks = state_.tracks();
    tracks.TotalBytes = 0;
    rows_.clear();
    copiedRow_ = 0;
    grid_.clearSelection();

    if (tracks.Count() == 0) {
        sizeLine_.SetCaption(QString::fromUtf8("Плейлист пуст."));
        toWriteLine_.SetCaption(QString());
        totalLineShown_ = false;
        EmptyFirstRow();
        return false;
    }
    grid_.SetRowCount(tracks.Count() + 1);
    int row = 1;
    tracks.ForEachEntry([&](const TrackEntry& entry) {
        if (!PassesMp3Filter(entry.name, state_.OnlyMp3)) return;
        grid_.SetRow(row, {QString::number(row), QString::fromStdString(entry.name),
                           QString::fromStdString(entry.sizeText)});
        if (!entry.Found()) grid_.SetCellHint(2, row, WhyMissing(*entry.details));
        if (entry.Found()) tracks.TotalBytes += entry.details->bytes;
        rows_.push_back({entry.position, entry.source});
        ++row;
    });
    if (row == 1) {
        ShowOnlyBlankRow();
    } else {
        grid_.SetRowCount(row);
    }
    FitNumberColumn();
    ShowTotalLine();
    return true;
}

void TrackListView::ShowAppended() {
    const int shownRows = static_cast<int>(rows_.size());
    if (shownRows > 0) grid_.SetRowCount(shownRows + 2);
    const TrackList& tracks = state_.tracks();
    ShowTotalLine();
    const int row = shownRows + 1;
    grid_.SetRow(row, {QString::number(row), QString::fromStdString(tracks.NameQueue.Last()),
                       QString::fromStdString(tracks.SizeQueue.Last())});
    rows_.push_back({tracks.NameQueue.Count(), tracks.SourceQueue.Last()});
    FitNumberColumn();
}

std::optional<std::int32_t> TrackListView::EntryAt(std::int32_t row) const {
    if (row < 1 || row > static_cast<std::int32_t>(rows_.size())) return std::nullopt;
    return rows_[static_cast<std::size_t>(row - 1)].entry;
}

std::vector<std::int32_t> TrackListView::SelectedEntries() const {
    std::vector<std::int32_t> entries;
    for (const int row : grid_.SelectedRows())
        if (const std::optional<std::int32_t> entry = EntryAt(row)) entries.push_back(*entry);
    return entries;
}

void TrackListView::SelectAfterRemoval(const std::vector<int>& removedRows) {
    if (removedRows.empty() || rows_.empty()) return;
    const int afterLast = removedRows.back() + 1 - static_cast<int>(removedRows.size());
    grid_.SelectRow(std::min(afterLast, static_cast<int>(rows_.size())));
}

void TrackListView::ShowCurrentSource(const std::string& source) {
    for (std::size_t step = 0; step < rows_.size(); ++step) {
        const std::size_t index = (copiedRow_ + step) % rows_.size();
        if (rows_[index].source != source) continue;
        copiedRow_ = index;
        grid_.SelectRow(static_cast<int>(index) + 1);
        return;
    }
}

void TrackListView::ShowBytesToWrite(std::optional<std::uint64_t> bytes, bool estimating) {
    toWriteBytes_ = bytes;
    estimating_ = estimating;
    counting_ = false;
    if (totalLineShown_) ShowTotalLine();
}

void TrackListView::ShowBytesBeingCounted() {
    counting_ = true;
    if (totalLineShown_) ShowTotalLine();
}

void TrackListView::ShowTotalLine() {
    const std::string total = platform::FormatSizeText(state_.tracks().TotalSizeMB(), numbers_);
    sizeLine_.SetCaption(QString::fromStdString("Общий размер файлов: " + total + " МБайт"));
    // Files on the card already, and the card's allocation units, make what a run writes
    // differ from the total: said in the total's own megabytes.
    QString toWrite;
    if (counting_)
        toWrite = QString::fromUtf8("Будет записано: подсчёт…");
    else if (toWriteBytes_ && estimating_)
        toWrite = QString::fromUtf8("Будет записано: оценка…");
    else if (toWriteBytes_)
        toWrite = QString::fromStdString(
            "Будет записано: " +
            platform::FormatSizeText(SizeInMegabytes(*toWriteBytes_), numbers_) + " МБайт");
    toWriteLine_.SetCaption(toWrite);
    totalLineShown_ = true;
}

void TrackListView::ShowOnlyBlankRow() {
    grid_.SetRowCount(2);
    EmptyFirstRow();
}

void TrackListView::EmptyFirstRow() {
    grid_.SetRow(1, {QString(), QString(), QString()});
}

void TrackListView::FitNumberColumn() {
    grid_.FitColumnTo(0, {QString::number(std::max<std::size_t>(rows_.size(), 1))});
}

}  // namespace trekvoz
