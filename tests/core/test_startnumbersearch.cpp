#include "chart/LapChart.h"
#include "chart/Results.h"
#include "chart/StartNumberSearch.h"
#include "files/Settings.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"

#include <gtest/gtest.h>

namespace {
// A chart from its rows, row 0 first; every row as long as the first.
TStringGrid GridFromRows(const std::vector<QStringList>& rows) {
    TStringGrid grid(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
            grid.SetCell(c, r, rows[r][c]);
    return grid;
}

// Two laps of riders 7, 12 and 3a, then a result column; rider 3a finished only one lap.
const std::vector<QStringList> kResultChart = {
    {"PL", "1", "2", "Uitslag"}, {"1", "7", "12", "12"}, {"2", "12", "7", "7"},
    {"3", "3A", "", "3a"},       {"4", "", "", ""},
};

std::string Describe(const std::optional<TGridCell>& cell) {
    return cell ? "(" + std::to_string(cell->Col) + "," + std::to_string(cell->Row) + ")" : "none";
}
} // namespace

TEST(FindLastLapCell, SearchesLapColumnsFromTheLastDown) {
    const TStringGrid grid = GridFromRows(kResultChart);
    struct Case {
        int col, row;
        std::optional<TGridCell> expected;
    } cases[] = {
        {3, 1, TGridCell{2, 1}}, // 12 is in lap 2 row 1 and lap 1 row 2: the last lap wins
        {3, 2, TGridCell{2, 2}}, // 7 likewise
        {3, 3, TGridCell{1, 3}}, // "3a" matches "3A" ignoring ASCII case, only lap 1
        {3, 4, std::nullopt},    // an empty result cell is no rider
        {2, 1, TGridCell{1, 2}}, // from any column the search runs leftwards
        {1, 1, std::nullopt},    // no lap column left of column 1
        {9, 1, std::nullopt},    // outside the chart
        {3, -1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindLastLapCell(grid, c.col, c.row), c.expected)
            << "from (" << c.col << "," << c.row << ") got " << Describe(FindLastLapCell(grid, c.col, c.row));
}

TEST(FindLastLapCell, RiderInTheLastRowOfTheLastLapColumnIsFound) {
    const TStringGrid grid = GridFromRows({
        {"PL", "1", "2", "3", "Uitslag"},
        {"1", "5", "5", "5", "5"},
        {"2", "8", "8", "8", "8"},
        {"3", "9", "9", "9", "9"},
    });
    EXPECT_EQ(FindLastLapCell(grid, 4, 3), (TGridCell{3, 3}));
}

TEST(FindLastLapCell, OtherFoldingThanAsciiDoesNotMatch) {
    const TStringGrid grid = GridFromRows({
        {"PL", "1", "Uitslag"},
        {"1", "é1", "É1"},
        {"2", "12 ", "12"},
    });
    EXPECT_EQ(FindLastLapCell(grid, 2, 1), std::nullopt);
    EXPECT_EQ(FindLastLapCell(grid, 2, 2), std::nullopt);
}

TEST(FindPassingLine, CountsTheRidersLinesToTheLap) {
    const QStringList list = {"7", "12", "7", "", "VLAG", "a7", "12", "7 ", "7", "A7", "7"};
    struct Case {
        QString startNumber;
        int lap;
        std::optional<int> expected;
    } cases[] = {
        {"7", 1, 0},
        {"7", 2, 2},
        {"7", 3, 8},
        {"7", 4, 10},
        {"7", 5, std::nullopt},
        {"12", 2, 6},
        {"A7", 1, 5},
        {"a7", 2, 9},
        {"A7", 3, std::nullopt},
        {"vlag", 1, 4},         // lines only count as equal texts; a flag cell cannot exist anyway
        {"7", 0, std::nullopt}, // a column left of the first lap
        {"7", -3, std::nullopt},
        {"", 1, std::nullopt}, // an empty cell is no rider, even with empty lines in the list
        {"99", 1, std::nullopt},
    };
    const TStringListLines lines(list);
    for (const auto& c : cases)
        EXPECT_EQ(FindPassingLine(lines, c.startNumber, c.lap), c.expected)
            << c.startNumber.toStdString() << " lap " << c.lap;
}

TEST(FindPassingLine, EmptyListFindsNothing) {
    const QStringList list;
    EXPECT_EQ(FindPassingLine(TStringListLines(list), "7", 1), std::nullopt);
}

TEST(SearchStartNumber, FromLapAndResultCells) {
    const TStringGrid grid = GridFromRows(kResultChart);
    // The passing list behind kResultChart.
    const QStringList list = {"7", "12", "3a", "12", "7"};
    const TStringListLines lines(list);
    struct Case {
        int col, row;
        TGridCell cell;
        std::optional<TLineSelection> selection;
    } cases[] = {
        {1, 1, {1, 1}, TLineSelection{0, 1}}, // lap 1 of 7: the first "7"
        {2, 2, {2, 2}, TLineSelection{4, 1}}, // lap 2 of 7: the second "7"
        {2, 1, {2, 1}, TLineSelection{3, 2}}, // lap 2 of 12, two characters
        {1, 3, {1, 3}, TLineSelection{2, 2}}, // "3A" in the chart finds the line typed "3a"
        {3, 1, {2, 1}, TLineSelection{3, 2}}, // result 12 jumps to lap 2, then its line
        {3, 3, {1, 3}, TLineSelection{2, 2}}, // result 3a jumps to lap 1
        {3, 4, {3, 4}, std::nullopt},         // empty result cell: the selection stays, nothing found
        {2, 3, {2, 3}, std::nullopt},         // empty lap cell
        {0, 1, {0, 1}, std::nullopt},         // the position column is no lap
    };
    for (const auto& c : cases) {
        const TStartNumberSearch search = SearchStartNumber(grid, c.col, c.row, lines);
        EXPECT_EQ(search.Cell, c.cell) << "from (" << c.col << "," << c.row << ")";
        EXPECT_EQ(search.Selection, c.selection) << "from (" << c.col << "," << c.row << ")";
    }
}

TEST(SearchStartNumber, FewerPassingsThanTheLapSelectsNothing) {
    const TStringGrid grid = GridFromRows(kResultChart);
    // The list was edited after the chart was built: 7 now passes only once.
    const QStringList list = {"7", "12", "3a", "12"};
    const TStartNumberSearch search = SearchStartNumber(grid, 2, 2, TStringListLines(list));
    EXPECT_EQ(search.Cell, (TGridCell{2, 2}));
    EXPECT_EQ(search.Selection, std::nullopt);
}

TEST(SearchStartNumber, OnlyTheExactUitslagHeaderIsAResultColumn) {
    TStringGrid grid = GridFromRows(kResultChart);
    grid.SetCell(3, 0, "uitslag");
    const QStringList list = {"7", "12", "3a", "12", "7", "7", "12", "12"};
    // Not a result column: column 3 counts as lap 3 of 12, which is line 6.
    const TStartNumberSearch search = SearchStartNumber(grid, 3, 1, TStringListLines(list));
    EXPECT_EQ(search.Cell, (TGridCell{3, 1}));
    EXPECT_EQ(search.Selection, (TLineSelection{6, 2}));
}

TEST(SearchStartNumber, ResultRiderWithoutLapCellSearchesWithTheResultColumnAsLap) {
    const TStringGrid grid = GridFromRows({
        {"PL", "1", "Uitslag"},
        {"1", "5", "8"},
    });
    const QStringList list = {"8", "5", "8"};
    const TStartNumberSearch search = SearchStartNumber(grid, 2, 1, TStringListLines(list));
    EXPECT_EQ(search.Cell, (TGridCell{2, 1}));
    EXPECT_EQ(search.Selection, (TLineSelection{2, 1}));
}

TEST(SearchStartNumber, OnABuiltChartLapThreeIsTheThirdPassing) {
    const TFixedTextMeasure measure(10, 13);
    const QStringList list = {"4", "9", "4", "9", "21", "4", "9", "vlag", "4", "9"};
    const TStringListLines lines(list);
    TStringGrid grid;
    BuildLapChart(grid, lines, measure);
    TResultFields fields;
    ComputeResults(grid, lines, TSettingsRec{}, measure, fields);
    ASSERT_EQ(grid.Cell(3, 1), QString("4"));
    const TStartNumberSearch fromLap = SearchStartNumber(grid, 3, 2, lines);
    EXPECT_EQ(grid.Cell(3, 2), QString("9"));
    EXPECT_EQ(fromLap.Selection, (TLineSelection{6, 1}));

    // The result's last rider stands in the last row of the last lap column.
    const int result = grid.ColCount() - 1;
    ASSERT_EQ(grid.Cell(result, 0), QString("Uitslag"));
    int lastRow = grid.RowCount() - 1;
    while (lastRow > 1 && grid.Cell(result, lastRow).isEmpty())
        --lastRow;
    const QString rider = grid.Cell(result, lastRow);
    const TStartNumberSearch fromResult = SearchStartNumber(grid, result, lastRow, lines);
    EXPECT_EQ(grid.Cell(fromResult.Cell.Col, fromResult.Cell.Row), rider);
    ASSERT_TRUE(fromResult.Selection.has_value());
    EXPECT_EQ(list[fromResult.Selection->Line], rider);
}
