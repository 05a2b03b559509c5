/*
 * Tests the per-line lap counter. A line's lap is how many times that exact text has come so far,
 * with ASCII case ignored. Empty lines and flag lines get lap 0. A randomized run then checks that
 * the counter, the count index, the passing search and the built lap chart all give the same lap
 * for every line.
 */
#include "chart/LapChart.h"
#include "chart/LapCount.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"

#include <gtest/gtest.h>

#include <random>

namespace {
const TFixedTextMeasure kMeasure(10, 13);
} // namespace

TEST(LapCounter, ALinesLapIsItsRidersPassingsUpToIt) {
    struct Case {
        QString line;
        int lap; // 0: no rider
    } cases[] = {
        {"7", 1}, {"12", 1}, {"7", 2},     {"", 0},  {"12a", 1}, {"12A", 2}, {"vlag", 0}, {"VLAG", 0},
        {"7", 3}, {"7 ", 1}, {"Vlag ", 1}, {"é", 1}, {"É", 1},   {"12", 2},  {"12a", 3},
    };
    // Only ASCII case is folded: "12a" then "12A" give laps 1 and 2, while "é" and "É" each give
    // 1. A trailing space keeps "7 " apart from "7" and makes "Vlag " a rider line.
    TLapCounter counter;
    for (const auto& c : cases)
        EXPECT_EQ(counter.Take(c.line), c.lap) << c.line.toStdString();
    EXPECT_EQ(counter.LapsOf("7"), 3);
    EXPECT_EQ(counter.LapsOf("12A"), 3);
    EXPECT_EQ(counter.LapsOf("99"), 0);
    // Clear forgets every count, so the next "7" starts again at lap 1.
    counter.Clear();
    EXPECT_EQ(counter.LapsOf("7"), 0);
    EXPECT_EQ(counter.Take("7"), 1);
}

// The chart, live entry, the search from a cell and the warning marks all take a line's lap from here; on any list
// they agree line for line.
TEST(LapCounter, ChartLiveEntryAndSearchAgreeOnEveryLine) {
    // The fixed seed makes the 200 random lists the same on every run.
    std::mt19937 random(25);
    const QStringList alphabet = {"1", "2", "3", "3a", "3A", "vlag", "", "44", "5 "};
    for (int round = 0; round < 200; ++round) {
        QStringList list;
        const int n = std::uniform_int_distribution<int>(2, 40)(random);
        for (int i = 0; i < n; ++i)
            list << alphabet[std::uniform_int_distribution<int>(0, int(alphabet.size()) - 1)(random)];
        const TStringListLines lines(list);

        TStringGrid built;
        BuildLapChart(built, lines, kMeasure);
        TLapCounter counter;
        TLapCountIndex index;
        for (int i = 0; i < n; ++i) {
            const int lap = counter.Take(list[i]);
            if (lap == 0) {
                EXPECT_TRUE(list[i].isEmpty() || IsFlagLine(list[i]));
                continue;
            }
            EXPECT_EQ(index.CountBefore(lines, i, list[i]) + 1, lap) << i;
            EXPECT_EQ(FindPassingLine(lines, list[i], lap), i) << i;
            // The lap is used as the chart's column index; the scan below starts at row 1.
            ASSERT_LT(lap, built.ColCount()) << i;
            bool inColumn = false;
            for (int r = 1; r < built.RowCount(); ++r)
                inColumn = inColumn || built.Cell(lap, r) == list[i];
            EXPECT_TRUE(inColumn) << list.join(u',').toStdString() << " line " << i;
        }
    }
}
