#include "platform/gui/StringGrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace trekvoz::platform {

// The cell store behind the view: the header is Qt's horizontal header, grid row r is
// model row r - 1.
class GridCells final : public QAbstractTableModel {
  public:
    explicit GridCells(int columnCount)
        : columnCount_(columnCount), header_(columnCount), alignments_(columnCount) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // 12 cells in 4 columns are 3 model rows. A valid parent has none, since the cells of a
        // table have no children.
        return parent.isValid() ? 0 : static_cast<int>(cells_.size()) / columnCount_;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : columnCount_;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return at(index.row(), index.column());
        if (role == Qt::TextAlignmentRole && alignments_[index.column()])
            return QVariant::fromValue(*alignments_[index.column()]);
        if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
            const auto hint = hints_.find(Slot(index.row(), index.column()));
            if (hint != hints_.end()) return hint->second;
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount_) return {};
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
        return header_[section];
    }

    // A row with nothing in it has nothing to select.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid() || RowIsEmpty(index.row())) return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    void SetAlignment(int column, Qt::Alignment alignment) {
        alignments_[column] = alignment;
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column),
                               {Qt::TextAlignmentRole});
    }

    const QString& Header(int column) const { return header_[column]; }
    void SetHeader(int column, const QString& text) {
        header_[column] = text;
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    }

    const QString& at(int modelRow, int column) const { return cells_[Slot(modelRow, column)]; }

    void Set(int modelRow, int column, const QString& text) {
        cells_[Slot(modelRow, column)] = text;
        const QModelIndex changed = index(modelRow, column);
        Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
    }

    // A new row's texts; the row's hints go with the old ones.
    void SetRow(int modelRow, const QStringList& texts) {
        // Surplus texts are dropped; with 2 texts for 3 columns the third cell keeps its old text.
        const auto count = static_cast<int>(std::min<qsizetype>(columnCount_, texts.size()));
        for (int column = 0; column < count; ++column)
            cells_[Slot(modelRow, column)] = texts[column];
        if (!hints_.empty())
            for (int column = 0; column < columnCount_; ++column)
                hints_.erase(Slot(modelRow, column));
        // Naming no roles tells the view that all may have changed, which covers the erased hints
        // too.
        Q_EMIT dataChanged(index(modelRow, 0), index(modelRow, columnCount_ - 1));
    }

    void SetHint(int modelRow, int column, const QString& text) {
        if (text.isEmpty())
            hints_.erase(Slot(modelRow, column));
        else
            hints_[Slot(modelRow, column)] = text;
        const QModelIndex changed = index(modelRow, column);
        Q_EMIT dataChanged(changed, changed, {Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
    }

    void Resize(int modelRows) {
        const int current = rowCount();
        if (modelRows > current) {
            // Qt takes the first and last new row, both included: growing from 3 rows to 5
            // announces rows 3 to 4.
            beginInsertRows({}, current, modelRows - 1);
            cells_.resize(static_cast<std::size_t>(modelRows) * columnCount_);
            endInsertRows();
        } else if (modelRows < current) {
            beginRemoveRows({}, modelRows, current - 1);
            cells_.resize(static_cast<std::size_t>(modelRows) * columnCount_);
            cells_.shrink_to_fit();
            // Hints past the new end must go with their cells, or a row added there later would
            // show the old tooltip.
            std::erase_if(hints_, [&](const auto& hint) { return hint.first >= cells_.size(); });
            endRemoveRows();
        }
    }

  private:
    std::size_t Slot(int modelRow, int column) const {
        return static_cast<std::size_t>(modelRow) * columnCount_ + column;
    }
    bool RowIsEmpty(int modelRow) const {
        for (int column = 0; column < columnCount_; ++column)
            if (!at(modelRow, column).isEmpty()) return false;
        return true;
    }

    int columnCount_;
    std::vector<QString> header_;
    std::vector<std::optional<Qt::Alignment>> alignments_;  // by column; none: the view's
    std::vector<QString> cells_;
    // Tooltips, which few cells have: kept apart, so a long grid costs nothing for them.
    std::unordered_map<std::size_t, QString> hints_;
};

StringGrid::StringGrid(int columnCount, QWidget* parent)
    : QTableView(parent), cells_(std::make_unique<GridCells>(columnCount)) {
    setModel(cells_.get());
    cells_->Resize(1);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FitToFont();
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    MoveCurrent(0, 1);
}

StringGrid::~StringGrid() {
    // The view must let go of the model before the model goes.
    setModel(nullptr);
}

int StringGrid::RowCount() const {
    return cells_->rowCount() + 1;
}

void StringGrid::SetRowCount(int rowCount) {
    // Row counts of 0, 1 and 2 all leave one data row, so there is always a cell to be current.
    const int dataRows = std::max(1, rowCount - 1);
    {
        // Qt moves its own current index while rows go; the grid's rule applies after.
        const QSignalBlocker quiet(selectionModel());
        cells_->Resize(dataRows);
    }
    // With signals blocked, currentRow_ still holds the row from before the resize. Shrinking to 4
    // rows while row 6 is current leaves 3 data rows, so the cell moves to row 3 of the same
    // column and is reported. Otherwise the old cell is set again, silently.
    if (currentRow_ > dataRows) {
        MoveCurrent(currentColumn_, dataRows);
        Report(currentColumn_, currentRow_);
    } else {
        MoveCurrent(currentColumn_, currentRow_);
    }
}

bool StringGrid::HasCell(int column, int row) const {
    return column >= 0 && column < cells_->columnCount() && row >= 0 && row < RowCount();
}

QString StringGrid::Cell(int column, int row) const {
    if (!HasCell(column, row)) return {};
    return row == 0 ? cells_->Header(column) : cells_->at(row - 1, column);
}

void StringGrid::SetCell(int column, int row, const QString& text) {
    if (!HasCell(column, row)) return;
    if (row == 0) {
        cells_->SetHeader(column, text);
        if (fits_.contains(column)) ApplyFit(column);
    } else {
        cells_->Set(row - 1, column, text);
    }
}

void StringGrid::SetRow(int row, const QStringList& texts) {
    // The header is refused here; its texts change through SetCell.
    if (row < 1 || row >= RowCount()) return;
    cells_->SetRow(row - 1, texts);
}

void StringGrid::SetCellHint(int column, int row, const QString& text) {
    if (row == 0 || !HasCell(column, row)) return;
    cells_->SetHint(row - 1, column, text);
}

QString StringGrid::CellHint(int column, int row) const {
    if (row == 0 || !HasCell(column, row)) return {};
    return cells_->data(cells_->index(row - 1, column), Qt::ToolTipRole).toString();
}

std::vector<int> StringGrid::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row() + 1);
    std::ranges::sort(rows);
    return rows;
}

void StringGrid::SelectRow(int row) {
    if (row < 1 || row >= RowCount()) return;
    MoveCurrent(currentColumn_, row);
    const QModelIndex index = cells_->index(row - 1, currentColumn_);
    selectionModel()->select(index,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    Report(currentColumn_, currentRow_);
}

void StringGrid::SetColumnAlignment(int column, Qt::Alignment alignment) {
    if (column >= 0 && column < cells_->columnCount()) cells_->SetAlignment(column, alignment);
}

void StringGrid::FitColumnTo(int column, const QStringList& samples) {
    if (column < 0 || column >= cells_->columnCount()) return;
    fits_[column] = samples;
    ApplyFit(column);
}

QSize StringGrid::sizeHint() const {
    return {QTableView::sizeHint().width(), minimumSizeHint().height()};
}

QSize StringGrid::minimumSizeHint() const {
    constexpr int kLeastRowsShown = 3;
    QSize size = QTableView::minimumSizeHint();
    size.setHeight(2 * frameWidth() + horizontalHeader()->sizeHint().height() +
                   kLeastRowsShown * verticalHeader()->defaultSectionSize());
    return size;
}

void StringGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) FitToFont();
}

QSize StringGrid::CellSize(const QString& text) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.text = text;
    option.features |= QStyleOptionViewItem::HasDisplay;
    const int gridLine = showGrid() ? 1 : 0;
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this) +
           QSize(gridLine, gridLine);
}

void StringGrid::FitToFont() {
    // Letters that reach above and below the line.
    verticalHeader()->setDefaultSectionSize(CellSize(QStringLiteral("Йg")).height());
    for (const auto& fit : fits_) ApplyFit(fit.first);
    updateGeometry();
}

void StringGrid::ApplyFit(int column) {
    int width = horizontalHeader()->sectionSizeHint(column);
    for (const QString& sample : fits_[column]) width = std::max(width, CellSize(sample).width());
    horizontalHeader()->resizeSection(column, width);
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    // A click on the current cell moves nothing, so Qt says nothing; it is reported all the
    // same. A click elsewhere is reported through the move of the current cell.
    const QModelIndex pressed = indexAt(event->position().toPoint());
    // Worked out before the base class handles the press, because that may move the current cell
    // and update both fields. Tested afterwards, a click elsewhere would look like one on the
    // current cell and be reported twice.
    const bool onCurrent =
        pressed.isValid() && pressed.column() == currentColumn_ && pressed.row() + 1 == currentRow_;
    QTableView::mousePressEvent(event);
    if (onCurrent) Report(currentColumn_, currentRow_);
}

void StringGrid::OnCurrentChanged(const QModelIndex& current) {
    // The flag silences moves made by MoveCurrent. An invalid index means that Qt has no current
    // cell, and the last position is then kept.
    if (movingCurrent_ || !current.isValid()) return;
    currentColumn_ = current.column();
    currentRow_ = current.row() + 1;
    Report(currentColumn_, currentRow_);
}

void StringGrid::MoveCurrent(int column, int row) {
    currentColumn_ = column;
    currentRow_ = row;
    movingCurrent_ = true;
    // The current cell alone selects nothing: a selection is the user's, or SelectRow's.
    selectionModel()->setCurrentIndex(cells_->index(row - 1, column),
                                      QItemSelectionModel::NoUpdate);
    movingCurrent_ = false;
}

void StringGrid::Report(int column, int row) {
    bool canSelect = true;
    Q_EMIT SelectCell(column, row, canSelect);
}

}  // namespace trekvoz::platform
