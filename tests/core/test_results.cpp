/*
 * Tests how finishing results are derived from a passing list, where each line is a start number
 * or a flag line written in any letter case. TRace feeds a list through BuildLapChart into a grid
 * and then runs ComputeResults on that same grid, so every computation must follow a successful
 * build, and later computations see the columns earlier ones left. The other tests call the pieces
 * directly: the minimum-lap rounding, the choice of the line where finish scanning starts, the
 * per-rider finish check, the flag-line window and the result-option flag conversions.
 */
#include "chart/Results.h"

#include "chart/KalvitorAlg.h"
#include "chart/LapChart.h"
#include "files/Settings.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"

#include <gtest/gtest.h>

#include <random>

namespace {
// Every width asserted below follows from this measure: a header such as "Uitslag" plus one extra
// "W" is 8 characters, so 80.
const TFixedTextMeasure kMeasure(10, 13); // every character 10 wide

// Only these three settings are set; every other field keeps its default.
TSettingsRec Options(qint32 flags, qint32 minLapPercent = 50, qint32 extraLaps = 0) {
    TSettingsRec settings;
    settings.ResultFlags = flags;
    settings.MinLapPercent = minLapPercent;
    settings.ExtraLaps = extraLaps;
    return settings;
}

// A batch-built chart with its result, as the window holds them.
struct TRace {
    // lines is declared before source, so it is built first and source is given the moved-in
    // member, not the moved-from parameter. A failed build is reported but the race is still
    // constructed.
    explicit TRace(QStringList passings) : lines(std::move(passings)), source(lines) {
        EXPECT_TRUE(BuildLapChart(grid, source, kMeasure).has_value());
        // Records the column count before any result column exists, so ResultHeaders can list just
        // the columns that ComputeResults appended.
        lapColumns = grid.ColCount() - 1;
    }
    // Each call works on the same grid, so a second call shows how columns from the first are
    // kept, reordered or dropped.
    TResultFields Compute(const TSettingsRec& settings) {
        TResultFields fields;
        ComputeResults(grid, source, settings, kMeasure, fields);
        return fields;
    }
    // Rows 1 .. RowCount-1 of the column headed `header`, trailing empty rows left out.
    QStringList Column(const QString& header) const {
        // Column 0 is never a result column, so a header that is not found, or that is found at 0,
        // yields an empty list.
        const int col = FindColumn(grid, header);
        QStringList cells;
        for (int r = 1; col > 0 && r < grid.RowCount(); ++r)
            cells << grid.Cell(col, r);
        // Trimming lets a table expect only the ranked riders, whatever the grid's row count is.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        return cells;
    }
    QStringList ResultHeaders() const {
        QStringList headers;
        for (int c = lapColumns + 1; c < grid.ColCount(); ++c)
            headers << grid.Cell(c, 0);
        return headers;
    }

    QStringList lines;
    TStringListLines source;
    TStringGrid grid;
    int lapColumns = 0;
};

// Four riders pass in turn; rider 1 leads on three laps, and the last passing lines are 8 ("1"), 9
// ("2") and 10 ("3").
const QStringList kWorkedExample = {"1", "2", "3", "4", "1", "2", "3", "4", "1", "2", "3"};
} // namespace

// The expected values are the rounded product plus the extra laps, capped at the lap count. For
// example 3 laps at 50% gives 1.5, which rounds to 2; 5 laps gives 2.5, which rounds to 2; 10 laps
// at 100% plus 3 gives 13, capped to 10; 4 laps at 50% minus 9 gives 2 - 9 = -7.
TEST(MinimumLap, RoundsTheExtendedProductHalfToEven) {
    struct Case {
        int laps, percent, extra, expected;
    } cases[] = {
        {10, 50, 0, 5},
        {5, 50, 0, 2},
        {3, 50, 0, 2},
        {7, 50, 0, 4},
        {1, 50, 0, 0},
        {14, 75, 0, 10},
        {30, 95, 0, 29},
        {42, 75, 0, 31},
        {10, 50, 1, 6},
        {10, 100, 0, 10},
        {10, 100, 3, 10},
        {4, 50, -9, -7},
        {0, 50, 0, 0},
        {20, 0, 0, 0},
        {9, 250, 0, 9},
        {9, -50, 0, -4},
        {1000, std::numeric_limits<qint32>::max(), 0, 1000},
        {1000, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::min(), std::numeric_limits<int>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MinimumLap(c.laps, c.percent, c.extra), c.expected)
            << c.laps << " laps at " << c.percent << "% + " << c.extra;
}

TEST(Results, WorkedExampleLeaderStandsForTheFlag) {
    TRace race(kWorkedExample);
    const TResultFields fields = race.Compute(Options(rfMustHaveFinished | rfDetermineResult));
    EXPECT_EQ(race.Column("Uitslag"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(fields.FinishScanStart, 8);
    EXPECT_EQ(fields.HighlightLimitCol, 4);
    EXPECT_EQ(race.ResultHeaders(), QStringList({"Uitslag"}));
}

TEST(Results, WorkedExampleWinnerNotFirstFlagged) {
    TRace race(kWorkedExample);
    const TResultFields fields =
        race.Compute(Options(rfMustHaveFinished | rfDetermineResult | rfShowLaps | rfWinnerNotFirstFlagged));
    EXPECT_EQ(fields.FinishScanStart, 5);
    EXPECT_EQ(race.Column("Uitslag"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(race.Column("Ronden"), QStringList({"3", "3", "3", "2"}));
}

// An empty expectation means the column is either absent or has no filled rows, because Column
// trims both to an empty list. In the first case no rider passes after the closing flag, so with
// finishing required nobody is ranked.
TEST(Results, FinishRulesAgainstThePassingList) {
    struct Case {
        const char* name;
        QStringList lines;
        TSettingsRec options;
        QStringList result, laps, finished;
    } cases[] = {
        {"flag as last line, must have finished",
         {"1", "2", "3", "1", "2", "3", "VLAG"},
         Options(rfMustHaveFinished | rfDetermineResult | rfShowLaps),
         {},
         {},
         {}},
        {"flag as last line, marked",
         {"1", "2", "3", "1", "2", "3", "vlag"},
         Options(rfDetermineResult | rfShowLaps | rfMarkFinished),
         {"1", "2", "3"},
         {"2", "2", "2"},
         {}},
        {"lapped rider after the flag",
         {"1", "2", "3", "1", "2", "1", "VLAG", "1", "2", "3"},
         Options(rfMustHaveFinished | rfDetermineResult | rfShowLaps),
         {"1", "2", "3"},
         {"4", "3", "2"},
         {}},
        {"only the leader's lap at 100 %",
         {"1", "2", "3", "1", "2", "1", "VLAG", "1", "2", "3"},
         Options(rfMustHaveFinished | rfDetermineResult, 100, 0),
         {"1"},
         {},
         {}},
        {"flag older than the window is ignored",
         {"1", "2", "3", "VLAG", "3", "1", "2", "1", "2", "1", "2", "1", "2", "1", "2"},
         Options(rfMustHaveFinished | rfDetermineResult, 0, 0),
         {"1", "2"},
         {},
         {}},
        {"flag inside the window counts",
         {"1", "2", "3", "VLAG", "3", "1", "2", "1", "2", "1", "2"},
         Options(rfMustHaveFinished | rfDetermineResult, 0, 0),
         {"1", "2", "3"},
         {},
         {}},
        {"the later of two flags counts",
         {"1", "2", "VLAG", "1", "2", "VLAG", "1"},
         Options(rfMustHaveFinished | rfDetermineResult, 0, 0),
         {"1"},
         {},
         {}},
        {"Ja exactly for finished riders",
         {"1", "2", "3", "1", "2", "3", "1", "VLAG", "3", "1"},
         Options(rfDetermineResult | rfMarkFinished, 0, 0),
         {"1", "3", "2"},
         {},
         {"Ja", "Ja"}},
        {"minimum 0 % never reads the position column",
         {"a", "b", "c", "a"},
         Options(rfDetermineResult | rfShowLaps, 0, 0),
         {"a", "b", "c"},
         {"2", "1", "1"},
         {}},
        {"minimum below lap 1 is lap 1",
         {"a", "b", "c", "a"},
         Options(rfDetermineResult | rfShowLaps, 50, -9),
         {"a", "b", "c"},
         {"2", "1", "1"},
         {}},
        {"letter case folds to one rider",
         {"12a", "7", "12A", "7"},
         Options(rfDetermineResult | rfShowLaps, 0, 0),
         {"12A", "7"},
         {"2", "2"},
         {}},
        {"minimum lap cuts the field",
         {"1", "2", "3", "4", "1", "2", "3", "1", "2", "1"},
         Options(rfDetermineResult | rfShowLaps, 50, 1),
         {"1", "2"},
         {"4", "3"},
         {}},
    };
    // Each case builds a fresh race, so no columns carry over from the previous case.
    for (const auto& c : cases) {
        TRace race(c.lines);
        race.Compute(c.options);
        EXPECT_EQ(race.Column("Uitslag"), c.result) << c.name;
        EXPECT_EQ(race.Column("Ronden"), c.laps) << c.name;
        EXPECT_EQ(race.Column("Gefinisht"), c.finished) << c.name;
    }
}

// A reset chart has two columns before the result column, and with no riders the result has only
// an empty row.
TEST(Results, EmptyChartGivesAnEmptyResultColumn) {
    TStringGrid grid;
    ResetLapChart(grid, kMeasure);
    const QStringList lines;
    TResultFields fields;
    ComputeResults(grid, TStringListLines(lines), Options(rfMustHaveFinished | rfDetermineResult), kMeasure, fields);
    EXPECT_EQ(FindColumn(grid, "Uitslag"), 2);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.Cell(2, 1), "");
    EXPECT_EQ(fields.HighlightLimitCol, 2);
}

// Each case computes twice on one grid. The headers show that kept columns stay in place and newly
// enabled ones are appended: turning laps on after mark gives Uitslag, Gefinisht, Ronden.
TEST(Results, ColumnLayoutsAcrossRecomputations) {
    constexpr qint32 d = rfDetermineResult;
    struct Case {
        const char* name;
        qint32 first, second;
        QStringList headers;
    } cases[] = {
        {"unchanged",
         d | rfShowLaps | rfMarkFinished,
         d | rfShowLaps | rfMarkFinished,
         {"Uitslag", "Ronden", "Gefinisht"}},
        {"laps off", d | rfShowLaps | rfMarkFinished, d | rfMarkFinished, {"Uitslag", "Gefinisht"}},
        {"mark off", d | rfShowLaps | rfMarkFinished, d | rfShowLaps, {"Uitslag", "Ronden"}},
        {"laps on after mark", d | rfMarkFinished, d | rfShowLaps | rfMarkFinished, {"Uitslag", "Gefinisht", "Ronden"}},
        {"laps on, mark off", d | rfMarkFinished, d | rfShowLaps, {"Uitslag", "Ronden"}},
        {"both off", d | rfShowLaps | rfMarkFinished, d, {"Uitslag"}},
        {"result off", d | rfShowLaps | rfMarkFinished, rfShowLaps | rfMarkFinished, {}},
        {"result on again", rfShowLaps, d | rfShowLaps, {"Uitslag", "Ronden"}},
    };
    for (const auto& c : cases) {
        // Rider 1 passes three times, rider 2 twice, rider 3 once. There is no flag, and the
        // leader's last passing is the final line, so only the leader gets "Ja".
        TRace race({"1", "2", "3", "1", "2", "1"});
        race.Compute(Options(c.first, 0, 0));
        const TResultFields fields = race.Compute(Options(c.second, 0, 0));
        EXPECT_EQ(race.ResultHeaders(), c.headers) << c.name;
        const bool computed = (c.second & d) != 0;
        EXPECT_EQ(race.Column("Uitslag"), computed ? QStringList({"1", "2", "3"}) : QStringList()) << c.name;
        if (c.headers.contains("Ronden")) {
            EXPECT_EQ(race.Column("Ronden"), QStringList({"3", "2", "1"})) << c.name;
        }
        if (c.headers.contains("Gefinisht")) {
            EXPECT_EQ(race.Column("Gefinisht"), QStringList({"Ja"})) << c.name;
        }
        // When no result is determined, the expected highlight limit is the whole column count.
        EXPECT_EQ(fields.HighlightLimitCol, computed ? 4 : race.grid.ColCount()) << c.name;
    }
}

// A width set by hand on a kept column survives recomputation, while the result column's width is
// recomputed from its contents.
TEST(Results, KeptColumnsKeepTheirWidthsAndLoseOldRows) {
    TRace race({"1", "2", "3", "4", "1", "2", "3", "1", "2", "1"});
    race.Compute(Options(rfDetermineResult | rfShowLaps | rfMarkFinished, 0, 0));
    ASSERT_EQ(race.Column("Uitslag"), QStringList({"1", "2", "3", "4"}));
    race.grid.SetColWidth(FindColumn(race.grid, "Gefinisht"), 777);
    race.grid.SetColWidth(FindColumn(race.grid, "Uitslag"), 555);

    // At 100% only rider 1 qualifies, so rows 2 to 4 of the kept columns must be cleared.
    race.Compute(Options(rfDetermineResult | rfMarkFinished, 100, 0));
    EXPECT_EQ(race.ResultHeaders(), QStringList({"Uitslag", "Gefinisht"}));
    EXPECT_EQ(race.grid.ColWidth(FindColumn(race.grid, "Gefinisht")), 777);
    EXPECT_EQ(race.grid.ColWidth(FindColumn(race.grid, "Uitslag")), 80); // "UitslagW" again
    EXPECT_EQ(race.Column("Uitslag"), QStringList({"1"}));
    EXPECT_EQ(race.Column("Gefinisht"), QStringList({"Ja"}));
}

// "1234567890" plus "W" is 11 characters, giving 110. "RondenW" gives 70 and "GefinishtW" gives
// 100.
TEST(Results, NewColumnWidthsFollowTheirHeadersAndLongestRider) {
    TRace race({"7", "1234567890", "7", "1234567890", "7"});
    race.Compute(Options(rfDetermineResult | rfShowLaps | rfMarkFinished, 0, 0));
    EXPECT_EQ(race.Column("Uitslag"), QStringList({"7", "1234567890"}));
    EXPECT_EQ(race.grid.ColWidth(FindColumn(race.grid, "Uitslag")), 110);
    EXPECT_EQ(race.grid.ColWidth(FindColumn(race.grid, "Ronden")), 70);
    EXPECT_EQ(race.grid.ColWidth(FindColumn(race.grid, "Gefinisht")), 100);

    // The long number has not finished: the column falls back to its header's width.
    race.Compute(Options(rfMustHaveFinished | rfDetermineResult, 0, 0));
    // Only "7" finishes, so the header "UitslagW" sets the width again: 80.
    EXPECT_EQ(race.Column("Uitslag"), QStringList({"7"}));
    EXPECT_EQ(race.grid.ColWidth(FindColumn(race.grid, "Uitslag")), 80);
}

// Copies the whole grid, then compares every width and every cell after an identical second run.
TEST(Results, RecomputingChangesNothing) {
    TRace race({"1", "2", "3", "4", "1", "3", "2", "1", "VLAG", "3", "1", "2"});
    const TSettingsRec options = Options(rfDetermineResult | rfShowLaps | rfMarkFinished, 50, 0);
    race.Compute(options);
    const TStringGrid before = race.grid;
    race.Compute(options);
    ASSERT_EQ(race.grid.ColCount(), before.ColCount());
    for (int c = 0; c < before.ColCount(); ++c) {
        EXPECT_EQ(race.grid.ColWidth(c), before.ColWidth(c)) << c;
        for (int r = 0; r < before.RowCount(); ++r)
            EXPECT_EQ(race.grid.Cell(c, r), before.Cell(c, r)) << c << "," << r;
    }
}

// Two rider rows are filled by "A" and "B" from the last lap column. The scan then stops, so the
// 12-character name in column 1 is never placed and the width stays at the header's 80.
TEST(Results, ScanStopsWhenEveryResultRowIsFilled) {
    // Hand-made chart with more riders than rows, as live entry can leave behind.
    TStringGrid grid(3, 3);
    grid.SetCell(1, 0, "1");
    grid.SetCell(2, 0, "2");
    grid.SetCell(2, 1, "A");
    grid.SetCell(2, 2, "B");
    grid.SetCell(1, 1, "123456789012");
    grid.SetCell(1, 2, "A");
    const QStringList lines = {"A", "B"};
    TResultFields fields;
    ComputeResults(grid, TStringListLines(lines), Options(rfDetermineResult, 0, 0), kMeasure, fields);
    EXPECT_EQ(grid.Cell(3, 1), "A");
    EXPECT_EQ(grid.Cell(3, 2), "B");
    EXPECT_EQ(grid.ColWidth(3), 80);
}

TEST(FinishScanStart, FlagLeaderAndWinnerNotFirstFlagged) {
    struct Case {
        QStringList lines;
        QString leader;
        int rowCount;
        qint32 flags;
        int expected;
    } cases[] = {
        {kWorkedExample, "1", 5, 0, 8},
        {kWorkedExample, "1", 5, rfWinnerNotFirstFlagged, 5},
        {{"1", "2", "VLAG"}, "1", 3, rfWinnerNotFirstFlagged, 3},
        {{"1", "VLAG", "1", "2"}, "1", 3, rfWinnerNotFirstFlagged, 2},
        {{"1", "2", "9", "8", "9", "8"}, "1", 1, rfWinnerNotFirstFlagged, 0},      // leader outside the window
        {{"7", "5", "2", "1", "5"}, "1", 3, rfWinnerNotFirstFlagged, 0},           // line 1 recurs: start at line 0
        {{"5", "1", "2", "1", "5"}, "1", 3, rfWinnerNotFirstFlagged, 3},           // line 0 is never taken
        {{"3", "2", "1", "4", "3", "2", "1"}, "1", 4, rfWinnerNotFirstFlagged, 6}, // nothing follows the leader
        {{"2", "1", "2"}, "1", 3, rfWinnerNotFirstFlagged, 1},                     // leader at line 1: no search
        {{"1", "b", "1", "B"}, "1", 3, rfWinnerNotFirstFlagged, 0},                // "b" and "B" are one rider
        {{}, "1", 2, rfWinnerNotFirstFlagged, 0},
    };
    // DetermineFinishScanStart gets the leader, the lines, the chart's row count and the flags,
    // and returns a line index.
    for (const auto& c : cases) {
        const TStringListLines lines(c.lines);
        EXPECT_EQ(DetermineFinishScanStart(c.leader, lines, c.rowCount, c.flags), c.expected)
            << c.lines.join(',').toStdString();
    }
}

TEST(HasFinished, DeterminesTheStartOnceThenScansForward) {
    const TStringListLines lines(kWorkedExample);
    int start = -1;
    EXPECT_TRUE(HasFinished("1", lines, 5, 0, start));
    EXPECT_EQ(start, 8);
    EXPECT_TRUE(HasFinished("3", lines, 5, 0, start));
    EXPECT_FALSE(HasFinished("4", lines, 5, 0, start));
    start = 11;
    EXPECT_FALSE(HasFinished("3", lines, 5, 0, start));
}

// 300 seeded random races with up to 9 riders and about one flag line in 25. An extra of -9 laps
// lets every rider qualify. Half the rounds set rfWinnerNotFirstFlagged.
TEST(Results, RankingAgreesWithTheLinearFinishRule) {
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        QStringList lines;
        const int riders = 2 + static_cast<int>(random() % 8);
        const int count = 2 + static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i)
            lines << (random() % 25 == 0 ? QString("vlag") : QString("r%1").arg(random() % riders));
        TRace race(lines);
        const qint32 flags =
            rfDetermineResult | rfShowLaps | rfMarkFinished | (round % 2 ? rfWinnerNotFirstFlagged : 0);
        const TResultFields fields = race.Compute(Options(flags, 0, -9));

        const int u = FindColumn(race.grid, "Uitslag");
        int start = -1;
        // The leader is the top rider of the last lap column, just left of "Uitslag".
        HasFinished(race.grid.Cell(u - 1, 1), race.source, race.grid.RowCount(), flags, start);
        ASSERT_EQ(fields.FinishScanStart, start) << lines.join(',').toStdString();
        const QStringList result = race.Column("Uitslag");
        const QStringList laps = race.Column("Ronden");
        ASSERT_EQ(result.size(), laps.size());
        for (qsizetype i = 0; i < result.size(); ++i) {
            // Each rider gets a copy of the start, so one check cannot shift the start used for
            // the next.
            int fixedStart = start;
            const bool finished = HasFinished(result[i], race.source, race.grid.RowCount(), flags, fixedStart);
            EXPECT_EQ(race.grid.Cell(FindColumn(race.grid, "Gefinisht"), static_cast<int>(i) + 1),
                      finished ? "Ja" : "");
            // No rider may appear twice under case-insensitive start-number comparison, and laps
            // must never rise down the ranking.
            for (qsizetype j = 0; j < i; ++j)
                EXPECT_FALSE(SameStartNumber(result[j], result[i])) << result[i].toStdString();
            if (i > 0) {
                EXPECT_GE(laps[i - 1].toInt(), laps[i].toInt());
            }
        }
    }
}

// Row 2 is empty, so an empty name counts as present. The header row is not searched. "12" does
// not match "12a", so whole numbers are compared.
TEST(IsInResultColumn, EmptyOrAlreadyRankedIgnoringCase) {
    TStringGrid grid(3, 4);
    grid.SetCell(2, 0, "Uitslag");
    grid.SetCell(2, 1, "12a");
    grid.SetCell(2, 3, "7");
    EXPECT_TRUE(IsInResultColumn(grid, "", 2));
    EXPECT_TRUE(IsInResultColumn(grid, "12A", 2));
    EXPECT_TRUE(IsInResultColumn(grid, "7", 2));
    EXPECT_FALSE(IsInResultColumn(grid, "Uitslag", 2));
    EXPECT_FALSE(IsInResultColumn(grid, "12", 2));
}

TEST(FindFlagLine, OnlyTheTailWindowAndTheLatestFlag) {
    // Lines cycle through "0", "1", "2", and the chosen indices are overwritten with "Vlag". The
    // tests also use "VLAG" and "vlag", so flag matching ignores case.
    auto withFlags = [](int count, std::initializer_list<int> flags) {
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << QString::number(i % 3);
        for (int f : flags)
            lines[f] = "Vlag";
        return lines;
    };
    struct Case {
        QStringList lines;
        int rowCount;
        int expected;
    } cases[] = {
        {withFlags(20, {}), 5, -1},       // no flag at all
        {withFlags(20, {9}), 5, 9},       // the window's first line: 20 - 1 - 10
        {withFlags(20, {8}), 5, -1},      // one line older
        {withFlags(20, {10, 15}), 5, 15}, // the later flag
        {withFlags(20, {19}), 5, 19},     // the last line
        {withFlags(60, {41}), 20, 41},    // shown as line 42
        {withFlags(3, {0}), 0, -1},       // an empty chart looks at the last line only
        {withFlags(3, {2}), 0, 2},        // ... which is the flag
        {{}, 2, -1},                      // no lines
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindFlagLine(TStringListLines(c.lines), c.rowCount), c.expected) << c.lines.size();
}

// Converting to checks and back drops bits outside the five known ones (0x100 | 2 gives 2) and
// drops mark (8) whenever must (1) is set. In these cases the fifth check is true exactly when bit
// 16 is clear.
TEST(ResultOptions, ChecksFromFlagsAndBack) {
    struct Case {
        qint32 flags;
        TResultChecks checks;
        qint32 stored;
    } cases[] = {
        {3, {true, true, false, false, true}, 3},
        {0, {false, false, false, false, true}, 0},
        {2 | 4 | 8, {false, true, true, true, true}, 14},
        {1 | 8, {true, false, false, true, true}, 1}, // "mark" never stored with "must"
        {16, {false, false, false, false, false}, 16},
        {-1, {true, true, true, true, false}, 1 | 2 | 4 | 16}, // unknown bits are dropped
        {0x100 | 2, {false, true, false, false, true}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResultChecksFromFlags(c.flags), c.checks) << c.flags;
        EXPECT_EQ(ResultFlagsFromChecks(ResultChecksFromFlags(c.flags)), c.stored) << c.flags;
    }
}

// The flags the dialog can store: its five bits, and "mark finished" (8) never with "must have finished" (1).
TEST(ResultOptions, FlagsTheDialogCanStore) {
    const struct {
        qint32 flags;
        bool dialog;
    } cases[] = {
        {0, true},
        {1, true},
        {8, true},
        {9, false},
        {31, false},
        {23, true},
        {30, true},
        {32, false},
        {-1, false},
        {1 | 32, false},
        {kAllResultFlags, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDialogResultFlags(c.flags), c.dialog) << c.flags;
    // Every value from 0 up to kAllResultFlags is expected to be rejected only when both must and
    // mark are set, so 23 and 30 pass but 31 does not.
    for (qint32 flags = 0; flags <= kAllResultFlags; ++flags)
        EXPECT_EQ(IsDialogResultFlags(flags),
                  (flags & (rfMustHaveFinished | rfMarkFinished)) != (rfMustHaveFinished | rfMarkFinished))
            << flags;
}

// Ticking "must have finished" clears and disables mark. Unticking sets mark to true even though
// it was false under plain rfDetermineResult.
TEST(ResultOptions, MustHaveFinishedDrivesMarkFinished) {
    TResultChecks checks = ResultChecksFromFlags(rfDetermineResult);
    EXPECT_TRUE(MarkFinishedEnabled(checks));
    checks.MustHaveFinished = true;
    MustHaveFinishedToggled(checks);
    EXPECT_FALSE(checks.MarkFinished);
    EXPECT_FALSE(MarkFinishedEnabled(checks));
    checks.MustHaveFinished = false;
    MustHaveFinishedToggled(checks);
    EXPECT_TRUE(checks.MarkFinished);
    EXPECT_TRUE(MarkFinishedEnabled(checks));
}

// The grid is columns by rows. Two rows hold only the header and one rider; three rows give two
// rider rows. Dropping to one column fails again.
TEST(ResultOptions, ChartNeedsTwoRiderRows) {
    TStringGrid grid(2, 2);
    EXPECT_FALSE(ChartHasResultRows(grid));
    grid.SetRowCount(3);
    EXPECT_TRUE(ChartHasResultRows(grid));
    grid.SetColCount(1);
    EXPECT_FALSE(ChartHasResultRows(grid));
}
