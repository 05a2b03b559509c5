// The grid model on its own. The oracle tests build their reference charts on this same model, so a fault here
// would go unseen there: it is checked against plain expectations instead.

#include "model/StringGrid.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <utility>

namespace {
// Every cell, column by column, "|" between columns, so a test states a whole grid in one line.
QString Cells(const TStringGrid& grid) {
    QStringList cols;
    for (int c = 0; c < grid.ColCount(); ++c) {
        QStringList cells;
        for (int r = 0; r < grid.RowCount(); ++r)
            cells << grid.Cell(c, r);
        cols << cells.join(u',');
    }
    return cols.join(u'|');
}

QList<int> Widths(const TStringGrid& grid) {
    QList<int> widths;
    for (int c = 0; c < grid.ColCount(); ++c)
        widths << grid.ColWidth(c);
    return widths;
}

// A 3 x 2 grid with a different text in every cell and a different width in every column.
TStringGrid Filled() {
    TStringGrid grid(3, 2);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 2; ++r)
            grid.SetCell(c, r, QString("%1%2").arg(QChar(char16_t(u'a' + c))).arg(r));
        grid.SetColWidth(c, 10 * (c + 1));
    }
    return grid;
}
} // namespace

TEST(StringGrid, StartsEmptyWithTheGivenSizeAndDefaultSizes) {
    const TStringGrid plain;
    EXPECT_EQ(plain.ColCount(), 2);
    EXPECT_EQ(plain.RowCount(), 2);
    EXPECT_EQ(Cells(plain), QString(",|,"));
    EXPECT_EQ(plain.DefaultColWidth(), 64);
    EXPECT_EQ(plain.DefaultRowHeight(), 24);
    EXPECT_EQ(Widths(plain), QList<int>({64, 64}));
    const TStringGrid sized(4, 3);
    EXPECT_EQ(sized.ColCount(), 4);
    EXPECT_EQ(sized.RowCount(), 3);
}

TEST(StringGrid, NeverHasFewerThanOneColumnOrRow) {
    const struct {
        int cols, rows;
        int wantCols, wantRows;
    } cases[] = {{0, 0, 1, 1}, {-5, 3, 1, 3}, {3, -1, 3, 1}, {1, 1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
        const TStringGrid made(c.cols, c.rows);
        EXPECT_EQ(made.ColCount(), c.wantCols);
        EXPECT_EQ(made.RowCount(), c.wantRows);
        TStringGrid resized;
        resized.SetColCount(c.cols);
        resized.SetRowCount(c.rows);
        EXPECT_EQ(resized.ColCount(), c.wantCols);
        EXPECT_EQ(resized.RowCount(), c.wantRows);
    }
}

TEST(StringGrid, CellsOutsideTheGridReadEmptyAndIgnoreWrites) {
    TStringGrid grid = Filled();
    const QString before = Cells(grid);
    const quint64 revision = grid.Revision();
    for (const auto& [c, r] :
         {std::pair(-1, 0), std::pair(0, -1), std::pair(3, 0), std::pair(0, 2), std::pair(1000, 1000)}) {
        EXPECT_EQ(grid.Cell(c, r), QString());
        grid.SetCell(c, r, "x");
    }
    EXPECT_EQ(Cells(grid), before);
    EXPECT_EQ(grid.Revision(), revision);
    // Widths outside the grid read as the default and are not stored.
    EXPECT_EQ(grid.ColWidth(7), grid.DefaultColWidth());
    grid.SetColWidth(7, 99);
    EXPECT_EQ(Widths(grid), QList<int>({10, 20, 30}));
}

TEST(StringGrid, GrowingAddsEmptyCellsAndShrinkingDropsThem) {
    TStringGrid grid = Filled();
    grid.SetRowCount(3);
    EXPECT_EQ(Cells(grid), QString("a0,a1,|b0,b1,|c0,c1,"));
    grid.SetColCount(4);
    EXPECT_EQ(Cells(grid), QString("a0,a1,|b0,b1,|c0,c1,|,,"));
    // A new column starts at the default width; the others keep theirs.
    EXPECT_EQ(Widths(grid), QList<int>({10, 20, 30, 64}));
    grid.SetRowCount(1);
    grid.SetColCount(2);
    EXPECT_EQ(Cells(grid), QString("a0|b0"));
    // What was cut off does not come back.
    grid.SetRowCount(2);
    grid.SetColCount(3);
    EXPECT_EQ(Cells(grid), QString("a0,|b0,|,"));
}

TEST(StringGrid, ClearColumnEmptiesOneColumnOnly) {
    TStringGrid grid = Filled();
    grid.ClearColumn(1);
    EXPECT_EQ(Cells(grid), QString("a0,a1|,|c0,c1"));
    EXPECT_EQ(Widths(grid), QList<int>({10, 20, 30}));
    grid.ClearColumn(3);
    grid.ClearColumn(-1);
    EXPECT_EQ(Cells(grid), QString("a0,a1|,|c0,c1"));
}

TEST(StringGrid, RemoveColumnMovesTheRestLeftWithTheirWidths) {
    const struct {
        int col;
        const char* cells;
        QList<int> widths;
    } cases[] = {{0, "b0,b1|c0,c1", {20, 30}},
                 {1, "a0,a1|c0,c1", {10, 30}},
                 {2, "a0,a1|b0,b1", {10, 20}},
                 {3, "a0,a1|b0,b1|c0,c1", {10, 20, 30}},
                 {-1, "a0,a1|b0,b1|c0,c1", {10, 20, 30}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        TStringGrid grid = Filled();
        grid.RemoveColumn(c.col);
        EXPECT_EQ(Cells(grid), QString(c.cells));
        EXPECT_EQ(Widths(grid), c.widths);
    }
    // The last column stays.
    TStringGrid single(1, 2);
    single.SetCell(0, 1, "x");
    single.RemoveColumn(0);
    EXPECT_EQ(single.ColCount(), 1);
    EXPECT_EQ(single.Cell(0, 1), QString("x"));
}

TEST(StringGrid, DefaultColWidthResetsEveryColumn) {
    TStringGrid grid = Filled();
    grid.SetDefaultColWidth(40);
    EXPECT_EQ(Widths(grid), QList<int>({40, 40, 40}));
    grid.SetColCount(4);
    EXPECT_EQ(grid.ColWidth(3), 40);
    grid.SetDefaultRowHeight(17);
    EXPECT_EQ(grid.DefaultRowHeight(), 17);
    // Cells are untouched by sizes.
    EXPECT_EQ(Cells(grid), QString("a0,a1|b0,b1|c0,c1|,"));
}

TEST(StringGrid, EveryChangeMovesTheRevision) {
    TStringGrid grid = Filled();
    const std::function<void(TStringGrid&)> changes[] = {
        [](TStringGrid& g) { g.SetCell(1, 1, "x"); },     [](TStringGrid& g) { g.SetColCount(5); },
        [](TStringGrid& g) { g.SetRowCount(5); },         [](TStringGrid& g) { g.ClearColumn(0); },
        [](TStringGrid& g) { g.RemoveColumn(1); },        [](TStringGrid& g) { g.SetColWidth(0, 3); },
        [](TStringGrid& g) { g.SetDefaultColWidth(12); },
    };
    for (const auto& change : changes) {
        const quint64 before = grid.Revision();
        change(grid);
        EXPECT_GT(grid.Revision(), before);
    }
}
