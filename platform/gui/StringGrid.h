#pragma once

#include <QStringList>
#include <QTableView>
#include <map>
#include <memory>
#include <vector>

namespace trekvoz::platform {

class GridCells;

// A string grid with one fixed header row. Row indices count the header as row 0 and
// RowCount includes it; cells are addressed (column, row). The current cell starts at
// (0, 1) without an event; every later move of the current cell — a click (on the current
// cell too), a key, or a shrink below it — is reported through SelectCell. The header is
// never reported. Whole rows are selected, several at once (Shift, Ctrl, Ctrl+A); nothing is
// selected until the user selects, and a row of empty cells never is. Rows are as high as
// the font needs; Tab leaves the grid.
class StringGrid final : public QTableView {
    Q_OBJECT

  public:
    explicit StringGrid(int columnCount, QWidget* parent = nullptr);
    ~StringGrid() override;

    int RowCount() const;
    void SetRowCount(int rowCount);
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    // Writes a whole row at once; cheaper than one SetCell per column. The row's hints go.
    void SetRow(int row, const QStringList& texts);
    // A data cell's tooltip, which its accessible description repeats; empty for none.
    void SetCellHint(int column, int row, const QString& text);
    QString CellHint(int column, int row) const;
    int CurrentColumn() const { return currentColumn_; }
    int CurrentRow() const { return currentRow_; }
    // The selected rows, top to bottom.
    std::vector<int> SelectedRows() const;
    // Makes `row` the current row, reported, and the only one selected; shown in the view.
    void SelectRow(int row);
    // How the cells of `column` (not its header) align their texts.
    void SetColumnAlignment(int column, Qt::Alignment alignment);
    // Keeps `column` as wide as its header and the widest of `samples` need, in the grid's
    // font, whenever that changes.
    void FitColumnTo(int column, const QStringList& samples);

    // Room for the header and a few rows; the room it gets beyond that is the layout's to
    // give.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  Q_SIGNALS:
    void SelectCell(int column, int row, bool& canSelect);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    bool HasCell(int column, int row) const;  // the header row included
    void OnCurrentChanged(const QModelIndex& current);
    void MoveCurrent(int column, int row);  // without an event
    void Report(int column, int row);
    // A row's height, and a column's width for `text`, as the item view draws them.
    QSize CellSize(const QString& text) const;
    // The row height and the fitted columns, for the font of the moment.
    void FitToFont();
    void ApplyFit(int column);

    std::unique_ptr<GridCells> cells_;
    std::map<int, QStringList> fits_;  // FitColumnTo's samples, by column
    int currentColumn_ = 0;
    int currentRow_ = 1;
    bool movingCurrent_ = false;
};

}  // namespace trekvoz::platform
