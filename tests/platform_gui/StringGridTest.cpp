#include "platform/gui/StringGrid.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>
#include <vector>

namespace trekvoz::platform {
namespace {

class StringGridTest : public ::testing::Test {
  protected:
    StringGridTest() : grid(3) {
        grid.resize(400, 200);
        grid.show();
        // Connected after show(), so reports holds nothing that showing the window might emit.
        QObject::connect(&grid, &StringGrid::SelectCell,
                         [this](int column, int row, bool& canSelect) {
                             EXPECT_TRUE(canSelect);
                             reports.push_back({column, row, grid.RowCount()});
                         });
    }

    // Fill(5) writes rows 1 to 4, each with its own number in column 0; the header is the fifth
    // row and isn't written.
    void Fill(int rowCount) {
        grid.SetRowCount(rowCount);
        for (int row = 1; row < rowCount; ++row) grid.SetRow(row, {QString::number(row), {}, {}});
    }

    void ClickCell(int column, int row) {
        // visualRect() gives viewport coordinates, so the click goes to the viewport and not to
        // the grid. The cell must be scrolled into view for its centre to be hit.
        const QModelIndex index = grid.model()->index(row - 1, column);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(index).center());
    }

    struct Report {
        int column;
        int row;
        int rowCountSeen;  // the row count when the event fired
        bool operator==(const Report&) const = default;
    };

    StringGrid grid;
    std::vector<Report> reports;
};

TEST_F(StringGridTest, HeaderIsRowZeroAndCountsInRowCount) {
    grid.SetCell(0, 0, QStringLiteral("№"));
    grid.SetRowCount(3);
    grid.SetCell(1, 2, QStringLiteral("b"));
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 0), QStringLiteral("№"));
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("№"));
    EXPECT_EQ(grid.Cell(1, 2), QStringLiteral("b"));
    EXPECT_EQ(grid.Cell(1, 3), QString());  // outside: empty, no crash
    // Column 5 lies beyond the three columns; this step passes as long as the call returns.
    grid.SetCell(5, 1, QStringLiteral("ignored"));
}

TEST_F(StringGridTest, StartsOnRowOneWithoutAnEvent) {
    EXPECT_EQ(grid.CurrentColumn(), 0);
    EXPECT_EQ(grid.CurrentRow(), 1);
    Fill(5);
    EXPECT_TRUE(reports.empty());
}

TEST_F(StringGridTest, ClicksAndKeysReportTheirCellTheCurrentOneToo) {
    Fill(5);
    ClickCell(2, 3);
    ClickCell(2, 3);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(reports, (std::vector<Report>{{.column = 2, .row = 3, .rowCountSeen = 5},
                                            {.column = 2, .row = 3, .rowCountSeen = 5},
                                            {.column = 2, .row = 4, .rowCountSeen = 5}}));
}

TEST_F(StringGridTest, ShrinkingBelowTheCurrentRowReportsTheNewLastRow) {
    Fill(6);
    ClickCell(1, 5);
    reports.clear();

    // Four rows leave 1 to 3 below the header, so the current row moves from 5 to 3, which is
    // model row 2.
    grid.SetRowCount(4);
    EXPECT_EQ(reports,
              (std::vector<Report>{
                  {.column = 1, .row = 3, .rowCountSeen = 4}}));  // fired once the rows are gone
    EXPECT_EQ(grid.CurrentRow(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 2);

    reports.clear();
    grid.SetRowCount(2);  // the header is never reported
    EXPECT_EQ(reports, (std::vector<Report>{{.column = 1, .row = 1, .rowCountSeen = 2}}));

    reports.clear();
    grid.SetRowCount(8);  // growing moves nothing
    // Row 1 is still current and outlives the cut back to two rows, so there is nothing to report.
    grid.SetRowCount(2);
    EXPECT_TRUE(reports.empty());
}

TEST_F(StringGridTest, HintsBelongToTheirCellUntilItsRowIsWrittenOrGone) {
    Fill(6);
    // Reads the hint through the model's roles, as a view does, whereas CellHint() asks the grid.
    const auto hint = [&](int column, int row, int role) {
        return grid.model()->data(grid.model()->index(row - 1, column), role).toString();
    };
    grid.SetCellHint(2, 2, QStringLiteral("why 2"));
    grid.SetCellHint(2, 5, QStringLiteral("why 5"));
    grid.SetCellHint(2, 0, QStringLiteral("header: ignored"));
    grid.SetCellHint(2, 9, QStringLiteral("outside: ignored"));
    EXPECT_EQ(hint(2, 2, Qt::ToolTipRole), QStringLiteral("why 2"));
    EXPECT_EQ(hint(2, 2, Qt::AccessibleDescriptionRole), QStringLiteral("why 2"));
    EXPECT_EQ(hint(1, 2, Qt::ToolTipRole), QString());
    EXPECT_EQ(hint(2, 3, Qt::ToolTipRole), QString());
    EXPECT_EQ(grid.Cell(2, 2), QString());  // the text stays as it was

    grid.SetRow(2, {QStringLiteral("2"), {}, {}});  // a new row's texts: the old hint goes
    EXPECT_EQ(grid.CellHint(2, 2), QString());
    grid.SetRowCount(4);  // row 5 goes, and its hint with it
    // Row 5 exists again, but as a new row: a hint still stored under its number would show up
    // here.
    grid.SetRowCount(6);
    EXPECT_EQ(grid.CellHint(2, 5), QString());
    grid.SetCellHint(2, 3, QStringLiteral("why 3"));
    grid.SetCellHint(2, 3, QString());
    EXPECT_EQ(grid.CellHint(2, 3), QString());
}

TEST_F(StringGridTest, WholeRowsAreSelectedSeveralAtOnceButNoneUntilTheUserSelects) {
    Fill(7);
    EXPECT_TRUE(grid.SelectedRows().empty());
    EXPECT_FALSE(grid.tabKeyNavigation());
    ClickCell(1, 2);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      grid.visualRect(grid.model()->index(3, 0)).center());
    EXPECT_EQ(grid.SelectedRows(), (std::vector<int>{2, 3, 4}));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      grid.visualRect(grid.model()->index(2, 2)).center());
    EXPECT_EQ(grid.SelectedRows(), (std::vector<int>{2, 4}));

    // Rows that go leave the selection; a row with nothing in it is never selected.
    grid.SetRowCount(4);
    EXPECT_EQ(grid.SelectedRows(), std::vector<int>{2});
    grid.SetRow(3, {{}, {}, {}});
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedRows(), (std::vector<int>{1, 2}));
    ClickCell(0, 3);
    EXPECT_TRUE(grid.SelectedRows().empty());
    EXPECT_EQ(grid.CurrentRow(), 3);  // reported all the same

    reports.clear();
    grid.SelectRow(2);
    EXPECT_EQ(grid.SelectedRows(), std::vector<int>{2});
    EXPECT_EQ(reports, (std::vector<Report>{{.column = 0, .row = 2, .rowCountSeen = 4}}));
}

// Rows as high as the font; a fitted column as wide as its header and its widest sample, in
// the font of the moment; alignments for a column's cells.
TEST_F(StringGridTest, RowsAndFittedColumnsFollowTheFont) {
    Fill(3);
    grid.SetCell(2, 0, QStringLiteral("Размер, МБ"));
    grid.FitColumnTo(2, {QStringLiteral("Не найден!"), QStringLiteral("99999.99")});
    grid.SetColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    const auto fits = [&] {
        grid.SetRow(1, {{}, {}, QStringLiteral("Не найден!")});
        const QModelIndex cell = grid.model()->index(0, 2);
        EXPECT_GE(grid.columnWidth(2), grid.sizeHintForIndex(cell).width());
        EXPECT_GE(grid.columnWidth(2), grid.horizontalHeader()->sectionSizeHint(2));
        EXPECT_GE(grid.rowHeight(0), grid.fontMetrics().height());
        EXPECT_EQ(grid.model()->data(cell, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                  Qt::AlignRight | Qt::AlignVCenter);
        return std::pair{grid.columnWidth(2), grid.rowHeight(0)};
    };
    const auto [width, height] = fits();
    QFont larger = grid.font();
    larger.setPointSize(larger.pointSize() * 2);
    grid.setFont(larger);
    const auto [widthThen, heightThen] = fits();
    EXPECT_GT(widthThen, width * 3 / 2);
    EXPECT_GT(heightThen, height * 3 / 2);
    EXPECT_FALSE(grid.model()->data(grid.model()->index(0, 1), Qt::TextAlignmentRole).isValid());
    // Room for the header and a few rows, however small the window.
    EXPECT_GE(grid.minimumSizeHint().height(),
              grid.horizontalHeader()->sizeHint().height() + 3 * heightThen);
}

// A hundred thousand rows stay cheap: one light model, no item per cell.
TEST_F(StringGridTest, HoldsManyRows) {
    Fill(100'001);
    // Rows 1, 4, 7 and so on get a hint; 99,997 is 1 + 3 * 33,332, so it is among them.
    for (int row = 1; row < 100'001; row += 3) grid.SetCellHint(2, row, QStringLiteral("why"));
    EXPECT_EQ(grid.RowCount(), 100'001);
    EXPECT_EQ(grid.CellHint(2, 99'997), QStringLiteral("why"));
    EXPECT_EQ(grid.Cell(0, 100'000), QStringLiteral("100000"));
}

}  // namespace
}  // namespace trekvoz::platform
