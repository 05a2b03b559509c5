/*
 * Checks how CellLook shades a grid cell, given the selected cell and a column limit, and checks
 * where CentredTextX puts text inside a cell. Row 0 and column 0 come out Fixed. Other cells can
 * come out Selected, SameRider, Result or Plain.
 */
#include "CellLook.h"
#include "model/StringGrid.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(CellLook, SelectionFixedSameRiderResultAndPlain) {
    TStringGrid grid(5, 4);
    const QStringList header = {"PL", "1", "2", "Uitslag", "Ronden"};
    for (int c = 0; c < 5; ++c)
        grid.SetCell(c, 0, header[c]);
    grid.SetCell(1, 1, "12a");
    grid.SetCell(1, 2, "7");
    // "12A" differs from the selected "12a" only in case, yet the table expects SameRider for it,
    // so the comparison ignores case.
    grid.SetCell(2, 1, "12A");
    grid.SetCell(3, 1, "12a");
    grid.SetCell(3, 2, "7");
    grid.SetCell(4, 1, "12a"); // beyond the highlight limit
    struct Case {
        int col, row;
        TSelection sel;
        int limit;
        TCellLook look;
    } cases[] = {
        {1, 1, {1, 1}, 3, TCellLook::Selected},  {0, 1, {1, 1}, 3, TCellLook::Fixed},
        {1, 0, {1, 1}, 3, TCellLook::Fixed},     {2, 1, {1, 1}, 3, TCellLook::SameRider},
        {3, 1, {1, 1}, 3, TCellLook::SameRider}, {4, 1, {1, 1}, 3, TCellLook::Plain},
        {3, 2, {1, 1}, 3, TCellLook::Result},    {1, 2, {1, 1}, 3, TCellLook::Plain},
        {2, 1, {4, 1}, 3, TCellLook::Plain}, // a selection right of the limit shades nothing
        {2, 2, {2, 3}, 3, TCellLook::Plain}, // empty cells never shade
        {2, 1, {1, 1}, 1, TCellLook::Plain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellLook(grid, c.col, c.row, c.sel, c.limit), c.look) << c.col << "," << c.row;
}

TEST(CellLook, TextIsCentredWithTruncatingHalves) {
    EXPECT_EQ(CentredTextX(10, 40, 20), 20);
    // 10 + (41 - 20) / 2 = 10 + 10 = 20, so an odd leftover pixel is dropped on the right.
    EXPECT_EQ(CentredTextX(10, 41, 20), 20);
    EXPECT_EQ(CentredTextX(10, 20, 31), 5); // -11 / 2 truncates to -5
}
