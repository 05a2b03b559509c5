/*
 * Tests the lap chart code: how start numbers compare, how passing text splits into lines, and how
 * a chart is reset, built from a whole list, refitted to a font and filled live as single lines
 * are confirmed. The chart is a string grid whose column 0 holds positions, row 0 holds lap
 * numbers and cell (0,0) holds "PL"; lap column n holds, top down, each start number's nth
 * passing. A fixed text measure makes every width and height an exact number. The last tests check
 * that a lap-count index matches a fresh count and that a chart typed live, with each entry
 * widened, equals the batch-built one.
 */
#include "chart/KalvitorAlg.h"
#include "chart/LapChart.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"

#include <gtest/gtest.h>

namespace {
// Widths below follow one extra "8" per start number and are never under the "888A" default: three
// characters give four times 10 = 40, eleven give 120; the default row height is 13 + 2 = 15.
const TFixedTextMeasure kMeasure(10, 13); // "8" is 10 wide, "Tyg" 13 high

// The lap columns as lists of their filled cells, column 1 first.
std::vector<QStringList> LapColumns(const TStringGrid& grid) {
    // Skips column 0 and the header row, and stops each column at its first empty cell, so
    // anything below a gap is not listed.
    std::vector<QStringList> cols;
    for (int c = 1; c < grid.ColCount(); ++c) {
        QStringList col;
        for (int r = 1; r < grid.RowCount() && !grid.Cell(c, r).isEmpty(); ++r)
            col << grid.Cell(c, r);
        cols.push_back(col);
    }
    return cols;
}

std::optional<int> Build(TStringGrid& grid, const QStringList& lines) {
    // Wraps the list so BuildLapChart reads it as lines; its result is the passing count, or
    // nothing when it left the grid alone.
    return BuildLapChart(grid, TStringListLines(lines), kMeasure);
}
} // namespace

TEST(StartNumbers, FoldOnlyAsciiLetters) {
    // Only ASCII letters fold: é and ß stay distinct from their capitals, while spaces, tabs and
    // leading zeros are part of the number, and two empty numbers match.
    struct Case {
        QString a, b;
        bool same;
    } cases[] = {
        {"12a", "12A", true}, {"12", "12 ", false}, {"abc", "ABC", true}, {"é1", "É1", false},
        {"ß", "SS", false},   {"", "", true},       {"7", "07", false},   {"x\t", "X\t", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameStartNumber(c.a, c.b), c.same) << c.a.toStdString() << " vs " << c.b.toStdString();
}

TEST(StartNumbers, FlagLineInAnyCaseButUntrimmed) {
    // The flag is the exact word in any letter case; an added space, a missing letter or an extra
    // letter makes the line a start number.
    for (const char* s : {"VLAG", "vlag", "Vlag", "vLaG"})
        EXPECT_TRUE(IsFlagLine(s)) << s;
    for (const char* s : {"VLAG ", " vlag", "VLA", "VLAGG", ""})
        EXPECT_FALSE(IsFlagLine(s)) << s;
}

TEST(PassingText, LineBreaksOfEveryKindAndNoEmptyLastLine) {
    // CR, LF and CR LF each end one line; a single break at the end adds no empty line, so "1\n\n"
    // gives "1" and one empty line.
    EXPECT_EQ(SplitPassingText(""), QStringList());
    EXPECT_EQ(SplitPassingText("23"), QStringList({"23"}));
    EXPECT_EQ(SplitPassingText("23\r\n"), QStringList({"23"}));
    EXPECT_EQ(SplitPassingText("1\r\n2\n3\r4"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(SplitPassingText("1\n\n"), QStringList({"1", ""}));
    EXPECT_EQ(SplitPassingText("\r\n\r\n"), QStringList({"", ""}));
}

TEST(ResetLapChart, LeavesOneEmptyLapAndCellZeroZero) {
    // ResetLapChart shrinks a 5 by 6 grid to 2 by 2, keeps cell (0,0) and numbers the single lap
    // and position.
    TStringGrid grid(5, 6);
    grid.SetCell(0, 0, "PL");
    grid.SetCell(3, 2, "old");
    ResetLapChart(grid, kMeasure);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 0), "PL");
    EXPECT_EQ(grid.Cell(1, 0), "1");
    EXPECT_EQ(grid.Cell(0, 1), "1");
    EXPECT_EQ(grid.Cell(1, 1), "");
    EXPECT_EQ(grid.DefaultRowHeight(), 15);
    EXPECT_EQ(grid.ColWidth(1), 40); // "888A"
    // A column appended later starts empty, header included.
    grid.SetColCount(4);
    EXPECT_EQ(grid.Cell(3, 0), "");
}

TEST(FindColumn, RightmostFromColumnTwoAndExact) {
    // FindColumn looks only from column 2 on: a match in column 1 still gives 0, the answer for
    // not found.
    TStringGrid grid(5, 2);
    grid.SetCell(1, 0, "Uitslag");
    EXPECT_EQ(FindColumn(grid, "Uitslag"), 0);
    grid.SetCell(2, 0, "Uitslag");
    grid.SetCell(4, 0, "Uitslag");
    // With matches in columns 2 and 4, the rightmost wins; the match is case-sensitive.
    EXPECT_EQ(FindColumn(grid, "Uitslag"), 4);
    EXPECT_EQ(FindColumn(grid, "uitslag"), 0);
    EXPECT_EQ(FindColumn(grid, "Ronden"), 0);
}

TEST(BatchBuild, PlacesEachPassingInItsLapColumn) {
    struct Case {
        const char* name;
        QStringList lines;
        std::vector<QStringList> cols;
        int passings;
    } cases[] = {
        {"second passing is lap 2", {"7", "7"}, {{"7"}, {"7"}}, 2},
        {"flag counts for nothing", {"5", "3", "5", "VLAG", "3"}, {{"5", "3"}, {"5", "3"}}, 4},
        {"ascii case folds, text kept", {"12a", "12A"}, {{"12a"}, {"12A"}}, 2},
        {"untrimmed lines differ", {"12", "12 "}, {{"12", "12 "}}, 2},
        {"empty lines skipped", {"", "4", "", "4", "vlag"}, {{"4"}, {"4"}}, 2},
        {"two flags only", {"VLAG", "vlag"}, {{}}, 0},
        {"lapped rider", {"1", "2", "1", "1", "2"}, {{"1", "2"}, {"1", "2"}, {"1"}}, 5},
    };
    // In "lapped rider", 1 and 2 fill lap 1, the third line is 1's lap 2, the fourth is its lap 3,
    // and the last is 2's lap 2 below it: five passings in three columns. Flags and empty lines
    // count as none.
    for (const auto& c : cases) {
        TStringGrid grid;
        EXPECT_EQ(Build(grid, c.lines), c.passings) << c.name;
        EXPECT_EQ(grid.Cell(0, 0), "PL") << c.name;
        EXPECT_EQ(LapColumns(grid), c.cols) << c.name;
        // Lap headers run 1, 2, … across and positions 1, 2, … down, whatever the list.
        for (int col = 1; col < grid.ColCount(); ++col)
            EXPECT_EQ(grid.Cell(col, 0), QString::number(col)) << c.name;
        for (int row = 1; row < grid.RowCount(); ++row)
            EXPECT_EQ(grid.Cell(0, row), QString::number(row)) << c.name;
    }
}

TEST(BatchBuild, FewerThanTwoLinesChangesNothing) {
    // Fewer than two lines returns nothing and leaves the grid's size and cells as they were.
    for (const QStringList& lines : {QStringList(), QStringList({"23"})}) {
        TStringGrid grid(3, 3);
        grid.SetCell(2, 2, "kept");
        EXPECT_FALSE(Build(grid, lines).has_value());
        EXPECT_EQ(grid.ColCount(), 3);
        EXPECT_EQ(grid.Cell(2, 2), "kept");
    }
}

TEST(BatchBuild, WidensColumnsForLongStartNumbersOnly) {
    TStringGrid grid;
    // Column 1 gets lap 1 of all four numbers, so 12345678901 sets its width; column 2 lacks that
    // number, so 1234567 sets it; column 3 holds only the third 1.
    Build(grid, {"333", "1", "333", "1", "1234567", "1234567", "12345678901", "1"});
    EXPECT_EQ(grid.ColWidth(0), 40);  // position column keeps the default
    EXPECT_EQ(grid.ColWidth(1), 120); // eleven characters: twelve "8"s
    EXPECT_EQ(grid.ColWidth(2), 80);  // "1234567": eight "8"s
    EXPECT_EQ(grid.ColWidth(3), 40);  // "1" only: the default of "888A"
    TStringGrid narrow;
    Build(narrow, {"333", "4"});
    EXPECT_EQ(narrow.ColWidth(1), 40); // "8888" is as wide as "888A" here: never narrowed
}

TEST(FitLapChartToFont, MeasuresEachColumnUpToItsFirstEmptyCell) {
    TStringGrid grid;
    // Column 1 holds 1, 2 and 12345, column 2 holds the second 1, and row 2 of column 2 stays
    // empty.
    Build(grid, {"1", "2", "1", "12345"});
    grid.SetCell(2, 3, "1234567890"); // below an empty cell: not measured
    const TFixedTextMeasure bigger(20, 30);
    FitLapChartToFont(grid, bigger);
    // With text 30 high the row height is 30 + 2 = 32, just as 15 came from 13.
    EXPECT_EQ(grid.DefaultRowHeight(), 32);
    EXPECT_EQ(grid.ColWidth(0), 60);  // "888"
    EXPECT_EQ(grid.ColWidth(1), 120); // "12345" needs six "8"s
    // Column 2's single "1" would need only two 20-wide "8"s, 40, so it gets the 60 minimum of
    // "888".
    EXPECT_EQ(grid.ColWidth(2), 60);
}

class LiveEntry : public ::testing::Test {
protected:
    // Each test starts from a reset chart and an empty list of typed lines.
    TStringGrid grid;
    QStringList lines;
    void SetUp() override { ResetLapChart(grid, kMeasure); }
    // Types a line and presses Enter: the caret then stands on the new empty line below it.
    std::optional<TLivePlacement> Type(const QString& text, bool live = true) {
        // The caret index passed is lines.size(), one past the last line, so the line placed is
        // the one just typed.
        lines << text;
        QStringList withCaretLine = lines;
        return PlaceLivePassing(grid, TStringListLines(withCaretLine), static_cast<int>(lines.size()), live);
    }
};

TEST_F(LiveEntry, FillsTheChartAsPassingsAreConfirmed) {
    // 23 fills lap 1 row 1 and 41 fills row 2; the second 23 is its second passing, which adds lap
    // column 2 with header "2".
    ASSERT_TRUE(Type("23"));
    ASSERT_TRUE(Type("41"));
    const auto third = Type("23");
    ASSERT_TRUE(third);
    EXPECT_EQ(grid.Cell(1, 1), "23");
    EXPECT_EQ(grid.Cell(1, 2), "41");
    EXPECT_EQ(grid.Cell(2, 1), "23");
    EXPECT_EQ(grid.Cell(2, 0), "2");
    EXPECT_EQ(third->lap, 2);
    EXPECT_EQ(third->row, 1);
    EXPECT_EQ(third->lineIndex, 2);
    EXPECT_TRUE(third->columnAdded);
}

TEST_F(LiveEntry, NothingForEmptyFlagFirstLineOrLiveOff) {
    // An empty line, a flag line, live entry switched off, and a caret on the first line with no
    // line above it each place nothing.
    EXPECT_FALSE(Type(""));
    EXPECT_FALSE(Type("vLaG"));
    EXPECT_FALSE(Type("5", false));
    EXPECT_FALSE(PlaceLivePassing(grid, TStringListLines(lines), 0, true));
    EXPECT_EQ(grid.Cell(1, 1), "");
}

TEST_F(LiveEntry, DuplicateGuardOnlyAgainstTheColumnsLastEntry) {
    ASSERT_TRUE(Type("8"));
    // Enter at the end of "8" once more: an empty line goes in below it, the line above the caret is "8".
    EXPECT_FALSE(PlaceLivePassing(grid, TStringListLines(QStringList({"8", ""})), 1, true));
    ASSERT_TRUE(Type("9"));
    // Now "9" ends lap column 1, so confirming "8" again places it a second time.
    const auto again = PlaceLivePassing(grid, TStringListLines(QStringList({"8", "", "9"})), 1, true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->lap, 1);
    EXPECT_EQ(again->row, 3);
}

TEST_F(LiveEntry, GuardComparesExactlyCaseVariantIsPlaced) {
    // "12a" confirmed, then its line is changed to "12A" and confirmed again at the same place.
    ASSERT_TRUE(Type("12a"));
    const auto placed = PlaceLivePassing(grid, TStringListLines(QStringList({"12A"})), 1, true);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->row, 2);
    EXPECT_EQ(grid.Cell(1, 2), "12A");
}

TEST_F(LiveEntry, AppendsEveryMissingLapColumn) {
    // Three passings of 5 pasted at once; only the last is confirmed.
    lines = {"5", "5", "5"};
    // Two earlier 5s make this lap 3; columns 2 and 3 are both appended with headers, but only lap
    // 3's cell is filled.
    const auto placed = PlaceLivePassing(grid, TStringListLines(lines), 3, true);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->lap, 3);
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.Cell(2, 0), "2");
    EXPECT_EQ(grid.Cell(3, 0), "3");
    EXPECT_EQ(grid.Cell(3, 1), "5");
    EXPECT_EQ(grid.Cell(2, 1), "");
}

TEST_F(LiveEntry, NeverWidensColumns) {
    // Placement leaves column 1 at the 40 default although "123456" would need 70; widening is
    // left to WidenForEntry.
    ASSERT_TRUE(Type("123456"));
    EXPECT_EQ(grid.ColWidth(1), 40);
}

TEST(Descrambler, ScrambleAndUnscrambleAreInversesAndTheAuthorReads) {
    for (const QString& text : {QString("Kalvitor-team"), QString("a"), QString(""), QString(300, u'x')}) {
        // Argument 1 scrambles and 0 unscrambles, as the round trip shows; only non-empty text
        // must change.
        const QString scrambled = DescrambleText(text, 1);
        if (!text.isEmpty()) {
            EXPECT_NE(scrambled, text);
        }
        EXPECT_EQ(DescrambleText(scrambled, 0), text);
    }
    // AuthorText gives the plain text.
    EXPECT_EQ(AuthorText(), "Kalvitor-team");
}

TEST(LapCountIndex, AgreesWithAFreshCountThroughEditsAboveAndJumps) {
    QStringList lines = {"5", "7", "5", "vlag", "", "5a", "7", "5A"};
    TLapCountIndex index;
    // check compares the index with a direct count of the lines before line that are the same
    // start number, so case variants such as 5a and 5A count together.
    auto check = [&](int line, const QString& number) {
        int fresh = 0;
        for (int i = 0; i < line; ++i)
            fresh += SameStartNumber(lines[i], number) ? 1 : 0;
        EXPECT_EQ(index.CountBefore(TStringListLines(lines), line, number), fresh) << line << number.toStdString();
    };
    check(2, "5");
    check(8, "5");  // forward step
    check(3, "7");  // backward jump recounts
    lines[0] = "7"; // an edit above the counted lines
    // The index does not see edits to the list; InvalidateFrom must name the first changed line
    // before the next count, or counts past it could come from the old lines.
    index.InvalidateFrom(0);
    check(8, "7");
    lines.append("7");
    index.InvalidateFrom(8); // below the counted lines: nothing to redo
    check(9, "7");
}

// A chart typed live, each placed entry widening its column, reads as the chart built from the whole list:
// the same header, cells and column widths, so nothing waits for a rebuild to show whole.
TEST(LiveEntryAsBuilt, SameHeaderCellsAndWidths) {
    const QStringList lists[] = {
        {"12", "7", "12", "7"},
        {"ABC123", "7", "ABC123", "12", "7", "VLAG", "ABC123"},
        {"123456", "1", "22", "333", "1", "123456", "4444", "55555"},
        {"x", "abcdefghijkl", "ABCDEFGHIJKL", "x", "vlag", "x"},
    };
    for (const QStringList& list : lists) {
        TStringGrid built;
        ResetLapChart(built, kMeasure);
        ASSERT_TRUE(Build(built, list));
        TStringGrid live;
        ResetLapChart(live, kMeasure);
        // Each caret position confirms the line above it, as if the whole list were typed in
        // order, and every placement is widened at once.
        for (int caret = 1; caret <= list.size(); ++caret) {
            if (const auto placed = PlaceLivePassing(live, TStringListLines(list), caret, true))
                WidenForEntry(live, placed->lap, placed->startNumber, kMeasure);
        }
        const std::string name = list.join(' ').toStdString();
        EXPECT_EQ(live.Cell(0, 0), "PL") << name;
        // These are ASSERTs because the loops below index both grids by built's size.
        ASSERT_EQ(live.ColCount(), built.ColCount()) << name;
        ASSERT_EQ(live.RowCount(), built.RowCount()) << name;
        for (int c = 0; c < built.ColCount(); ++c) {
            EXPECT_EQ(live.ColWidth(c), built.ColWidth(c)) << name << " column " << c;
            for (int r = 0; r < built.RowCount(); ++r)
                EXPECT_EQ(live.Cell(c, r), built.Cell(c, r)) << name << " cell " << c << "," << r;
        }
    }
}

TEST(ResetLapChart, HeadsThePositionColumnFromTheStart) {
    // Unlike the earlier reset test, this grid starts empty, so "PL" is written by ResetLapChart
    // itself.
    TStringGrid grid;
    ResetLapChart(grid, kMeasure);
    EXPECT_EQ(grid.Cell(0, 0), "PL");
}
