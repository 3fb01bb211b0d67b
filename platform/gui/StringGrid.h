#pragma once

#include <QTableView>
#include <memory>

namespace trekvoz::platform {

class GridCells;

// A string grid with one fixed header row. Row indices count the header as row 0 and
// RowCount includes it; cells are addressed (column, row). The current cell starts at
// (0, 1) without an event; every later move of the current cell — a click (on the current
// cell too), a key, or a shrink below it — is reported through SelectCell. The header is
// never reported.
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

  Q_SIGNALS:
    void SelectCell(int column, int row, bool& canSelect);

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    bool HasCell(int column, int row) const;  // the header row included
    void OnCurrentChanged(const QModelIndex& current);
    void MoveCurrent(int column, int row);  // without an event
    void Report(int column, int row);

    std::unique_ptr<GridCells> cells_;
    int currentColumn_ = 0;
    int currentRow_ = 1;
    bool movingCurrent_ = false;
};

}  // namespace trekvoz::platform
