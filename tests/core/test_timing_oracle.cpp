// The indexed alignment and readout against the plain scans kept in OracleTiming.h, on random passing lists,
// time lists and charts. Texts come from a small alphabet so that equal texts, corrections and recorded lines
// meet often; every field of every entry is compared.

#include "OracleTiming.h"

#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "timing/Timing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace {
// Both implementations get the same Dutch locale, so any difference in the readout comes from the
// lookup and not from number formatting.
const QLocale kDutch(QLocale::Dutch, QLocale::Netherlands);
// Eight texts, with two that differ only in letter case and one empty, so equal texts and
// near-equal texts turn up often in lists of a few dozen entries.
const QString kAlphabet[] = {"1", "2", "3", "7", "a", "A", "vlag", ""};

using TRandom = std::mt19937;

// Both bounds are inclusive, as with std::uniform_int_distribution: Uniform(random, 0, 0) always
// gives 0.
int Uniform(TRandom& random, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
}

// The draw lies in [0, 1), so p = 0 never succeeds and p = 1 always does.
bool Chance(TRandom& random, double p) {
    return std::uniform_real_distribution<double>(0, 1)(random) < p;
}

// Each of the eight texts is equally likely; the index runs from 0 to size - 1.
QString Letter(TRandom& random) {
    return kAlphabet[Uniform(random, 0, static_cast<int>(std::size(kAlphabet)) - 1)];
}

// One time in fifty is NaN, so a missing time is tested as well; every other moment lies in
// [45000, 45001).
TDateTime Moment(TRandom& random) {
    if (Chance(random, 0.02))
        return std::numeric_limits<double>::quiet_NaN();
    return 45000.0 + std::uniform_real_distribution<double>(0, 1)(random);
}

std::string Describe(const TTimeList& list) {
    std::ostringstream out;
    for (const auto& entry : list) {
        out << '"' << entry.Text.toStdString() << '"';
        if (entry.Record)
            out << "(line " << entry.Record->LineIndex << ", t " << entry.Record->PassTime << ", lap "
                << entry.Record->LapNo << ", r " << entry.Record->Reserved << ")";
        else
            out << "(-)";
        out << ' ';
    }
    return out.str();
}

std::string Describe(const QStringList& lines) {
    std::string out;
    for (const auto& line : lines)
        out += '"' + line.toStdString() + "\" ";
    return out;
}

// Bit for bit, so a NaN time copied from one record to another counts as the same.
bool Same(const TTimeList& a, const TTimeList& b) {
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k].Text != b[k].Text || a[k].Record.has_value() != b[k].Record.has_value())
            return false;
        if (!a[k].Record)
            continue;
        const TDataRec& x = *a[k].Record;
        const TDataRec& y = *b[k].Record;
        // Bit comparison is used because NaN never equals itself under ==. It also tells +0 from
        // -0.
        if (std::bit_cast<std::uint64_t>(x.PassTime) != std::bit_cast<std::uint64_t>(y.PassTime) ||
            x.LineIndex != y.LineIndex || x.LapNo != y.LapNo || x.Reserved != y.Reserved)
            return false;
    }
    return true;
}

// A passing list and a time list that mostly follows it: entry k usually carries line k's text and records
// line k, but texts get retyped, lines shift by one or two either way, records go missing, and line indices
// repeat, point past the list or below zero.
struct TAlignCase {
    QStringList lines;
    TTimeList list;
};

TAlignCase MakeAlignCase(TRandom& random, int maxLines) {
    TAlignCase c;
    const int n = Uniform(random, 0, maxLines);
    for (int i = 0; i < n; ++i)
        c.lines << Letter(random);
    const int t = std::max(0, n + Uniform(random, -3, 3));
    for (int k = 0; k < t; ++k) {
        TTimeEntry entry;
        entry.Text = k < n && Chance(random, 0.6) ? c.lines[k] : Letter(random);
        if (Chance(random, 0.88)) {
            TDataRec record;
            record.PassTime = Moment(random);
            record.Reserved = Chance(random, 0.1) ? Uniform(random, -5, 5) : 0;
            record.LapNo = Uniform(random, 0, 6);
            const int kind = Uniform(random, 0, 9);
            if (kind <= 3)
                record.LineIndex = k;
            else if (kind <= 6)
                record.LineIndex = k + Uniform(random, -2, 2);
            else if (kind == 7)
                record.LineIndex = Uniform(random, 0, std::max(0, n - 1));
            else if (kind == 8)
                record.LineIndex = Uniform(random, -3, -1);
            else
                record.LineIndex = n + Uniform(random, 0, 3);
            entry.Record = record;
        }
        c.list.push_back(entry);
    }
    return c;
}

// Sorts each case by what the plain scan did to the list, so the tests can require every kind of
// outcome.
struct TCoverage {
    int grew = 0;
    int shrank = 0;
    int retyped = 0; // same length, different content
    int kept = 0;
};

// Each run hands two copies of one input, the same lines object and the same moment to both
// implementations. A failing ASSERT_TRUE returns from this function and ends the remaining runs. A
// case is sorted first by a change in length; only equal-length results are checked for changed
// content.
void CompareAlignment(TRandom& random, int cases, int maxLines, TCoverage& coverage) {
    for (int run = 0; run < cases; ++run) {
        const TAlignCase c = MakeAlignCase(random, maxLines);
        // This moment can be NaN too, like any other time drawn here.
        const TDateTime now = Moment(random);
        const TStringListLines lines(c.lines);
        TTimeList expected = c.list;
        OracleTiming::AlignTimeRecords(expected, lines, now);
        TTimeList actual = c.list;
        AlignTimeRecords(actual, lines, now);
        ASSERT_TRUE(Same(expected, actual))
            << "case " << run << "\nlines:    " << Describe(c.lines) << "\nbefore:   " << Describe(c.list)
            << "\noracle:   " << Describe(expected) << "\nindexed:  " << Describe(actual);
        // The input list c.list stays unchanged, so it serves as the before state for the
        // classification.
        if (expected.size() > c.list.size())
            ++coverage.grew;
        else if (expected.size() < c.list.size())
            ++coverage.shrank;
        else if (!Same(expected, c.list))
            ++coverage.retyped;
        else
            ++coverage.kept;
    }
}
} // namespace

// A fixed seed makes both the cases and the coverage counts repeat from run to run.
TEST(TimingOracle, AlignmentOfSmallListsMatchesThePlainScan) {
    TRandom random(20240611);
    TCoverage coverage;
    CompareAlignment(random, 40000, 12, coverage);
    // The comparison only means something if the random lists exercise every kind of edit.
    EXPECT_GT(coverage.grew, 500);
    EXPECT_GT(coverage.shrank, 100);
    EXPECT_GT(coverage.retyped, 500);
    EXPECT_GT(coverage.kept, 500);
}

TEST(TimingOracle, AlignmentOfLongerListsMatchesThePlainScan) {
    TRandom random(77);
    TCoverage coverage;
    CompareAlignment(random, 400, 300, coverage);
    // More than 300 of the 400 long cases must change the list in some way.
    EXPECT_GT(coverage.grew + coverage.shrank + coverage.retyped, 300);
}

// A race aligned after registration: a faithful time list of which a few lines were retyped, inserted or
// deleted in the passing list afterwards.
TEST(TimingOracle, AlignmentAfterSparseEditsMatchesThePlainScan) {
    TRandom random(5);
    int changed = 0;
    for (int run = 0; run < 200; ++run) {
        QStringList lines;
        TTimeList list;
        // n starts at 1, so the edit loop below has at least one line to work on.
        const int n = Uniform(random, 1, 400);
        for (int i = 0; i < n; ++i) {
            lines << Letter(random);
            list.push_back({lines.back(), TDataRec{Moment(random), 0, i, Uniform(random, 0, 9)}});
        }
        // A removal can empty the list, which ends the edits early. Because at < size, an insert
        // never appends at the end.
        for (int edits = Uniform(random, 1, 8); edits > 0 && !lines.isEmpty(); --edits) {
            const int at = Uniform(random, 0, static_cast<int>(lines.size()) - 1);
            switch (Uniform(random, 0, 2)) {
            case 0:
                lines[at] = Letter(random);
                break;
            case 1:
                lines.insert(at, Letter(random));
                break;
            default:
                lines.removeAt(at);
                break;
            }
        }
        const TStringListLines source(lines);
        TTimeList expected = list;
        // 45001.0 lies just above every non-NaN Moment, so the moment of alignment follows all the
        // drawn times.
        OracleTiming::AlignTimeRecords(expected, source, 45001.0);
        TTimeList actual = list;
        AlignTimeRecords(actual, source, 45001.0);
        ASSERT_TRUE(Same(expected, actual))
            << "run " << run << "\nlines: " << Describe(lines) << "\nbefore: " << Describe(list);
        // A run counts as changed when the plain scan left the list different from the faithful
        // one; more than half of the 200 runs must do so.
        changed += Same(expected, list) ? 0 : 1;
    }
    EXPECT_GT(changed, 100);
}

namespace {
// The two readout types have separate enums. Both overloads map them to the same strings so that
// ASSERT_EQ can compare across the types; the default branch covers Set.
std::string Show(const TCellReadout& readout) {
    switch (readout.Action) {
    case TCellReadout::TAction::Keep:
        return "keep";
    case TCellReadout::TAction::Clear:
        return "clear";
    default:
        return "set " + readout.Text.toStdString();
    }
}

std::string Show(const OracleTiming::TReadout& readout) {
    switch (readout.Action) {
    case OracleTiming::TReadout::TAction::Keep:
        return "keep";
    case OracleTiming::TReadout::TAction::Clear:
        return "clear";
    default:
        return "set " + readout.Text.toStdString();
    }
}

// A chart-like grid: a header row of lap numbers, sometimes "Uitslag" and "Ronden" columns somewhere, cells
// from the alphabet, lap counts that are sometimes not numbers.
TStringGrid MakeGrid(TRandom& random) {
    // Columns range from 1 to 9 and rows from 1 to 6. With one row the grid holds only the header.
    const int cols = Uniform(random, 1, 9);
    const int rows = Uniform(random, 1, 6);
    TStringGrid grid(cols, rows);
    for (int c = 0; c < cols; ++c)
        grid.SetCell(c, 0, c == 0 ? QStringLiteral("PL") : QString::number(c));
    // "Uitslag" replaces a numbered header in any column but the first. "Ronden", when placed,
    // overwrites the header just right of it, and only if such a column exists.
    if (cols > 1 && Chance(random, 0.6)) {
        const int u = Uniform(random, 1, cols - 1);
        grid.SetCell(u, 0, QStringLiteral("Uitslag"));
        if (u + 1 < cols && Chance(random, 0.7))
            grid.SetCell(u + 1, 0, QStringLiteral("Ronden"));
    }
    for (int c = 0; c < cols; ++c)
        for (int r = 1; r < rows; ++r) {
            // Cells under "Ronden" are numbers from -1 to 6 in 80 % of cases, otherwise an
            // alphabet text, which may be empty or not a number.
            if (grid.Cell(c, 0) == QStringLiteral("Ronden"))
                grid.SetCell(c, r, Chance(random, 0.8) ? QString::number(Uniform(random, -1, 6)) : Letter(random));
            else
                grid.SetCell(c, r, Letter(random));
        }
    return grid;
}

TTimeList MakeTimes(TRandom& random) {
    TTimeList list;
    // Lists hold between 0 and 30 entries; one entry in ten has no record.
    for (int k = Uniform(random, 0, 30); k > 0; --k) {
        TTimeEntry entry{Letter(random), std::nullopt};
        if (Chance(random, 0.9))
            entry.Record = TDataRec{Moment(random), 0, Uniform(random, -1, 30), Uniform(random, 0, 6)};
        list.push_back(entry);
    }
    return list;
}
} // namespace

TEST(TimingOracle, ReadoutMatchesThePlainScan) {
    TRandom random(31337);
    int set = 0;
    int cleared = 0;
    int kept = 0;
    for (int run = 0; run < 3000; ++run) {
        const TStringGrid grid = MakeGrid(random);
        const TTimeList list = MakeTimes(random);
        // One run in ten uses a race start of 0.
        const TDateTime raceStart = Chance(random, 0.1) ? 0 : 45000.0;
        // The circuit value can be 0.
        const qint32 circuit = Uniform(random, 0, 2000);
        const TTimeListIndex warm(list);
        // Built on a prefix and extended, as the window does while passings are appended.
        TTimeListIndex grown(TTimeList(list.begin(), list.begin() + Uniform(random, 0, static_cast<int>(list.size()))));
        grown.Extend(list);
        const TTimeListIndex stale; // of another size: must not be trusted
        for (int pick = 0; pick < 12; ++pick) {
            // Columns and rows are drawn from one before the first to one past the last, so cells
            // outside the grid are asked for too.
            const int col = Uniform(random, -1, grid.ColCount());
            const int row = Uniform(random, -1, grid.RowCount());
            const OracleTiming::TReadout expected =
                OracleTiming::ShowCellTime(grid, col, row, list, raceStart, circuit, kDutch);
            const std::string where = "run " + std::to_string(run) + " cell (" + std::to_string(col) + ", " +
                                      std::to_string(row) + ") times " + Describe(list);
            // The readout without an index, with an index built on the full list, with an extended
            // one and with a stale one must all agree with the plain scan.
            ASSERT_EQ(Show(expected), Show(ShowCellTime(grid, col, row, list, raceStart, circuit, kDutch))) << where;
            ASSERT_EQ(Show(expected), Show(ShowCellTime(grid, col, row, list, warm, raceStart, circuit, kDutch)))
                << where;
            ASSERT_EQ(Show(expected), Show(ShowCellTime(grid, col, row, list, grown, raceStart, circuit, kDutch)))
                << where;
            ASSERT_EQ(Show(expected), Show(ShowCellTime(grid, col, row, list, stale, raceStart, circuit, kDutch)))
                << where;
            switch (expected.Action) {
            case OracleTiming::TReadout::TAction::Set:
                ++set;
                break;
            case OracleTiming::TReadout::TAction::Clear:
                ++cleared;
                break;
            default:
                ++kept;
                break;
            }
        }
    }
    // Without these minimums a generator that always hit the same action would pass the comparison
    // trivially.
    EXPECT_GT(set, 1000);
    EXPECT_GT(cleared, 1000);
    EXPECT_GT(kept, 100);
}

TEST(TimeListIndex, NthAndLastFollowTheList) {
    const TTimeList list{{"7", std::nullopt}, {"9", std::nullopt}, {"7", std::nullopt}, {"vlag", std::nullopt}};
    TTimeListIndex index(list);
    EXPECT_EQ(index.Size(), 4);
    // Nth counts occurrences from 1: the first "7" sits at 0 and the second at 2. A count of 0, or
    // one beyond the number of occurrences, gives -1.
    EXPECT_EQ(index.Nth("7", 1), 0);
    EXPECT_EQ(index.Nth("7", 2), 2);
    EXPECT_EQ(index.Nth("7", 3), -1);
    EXPECT_EQ(index.Nth("7", 0), -1);
    EXPECT_EQ(index.Last("7"), 2);
    EXPECT_EQ(index.Last("11"), -1);
    TTimeList longer = list;
    longer.push_back({"7", std::nullopt});
    // Extending with a list that begins with the indexed one adds only the new tail, here the "7"
    // at position 4.
    index.Extend(longer);
    EXPECT_EQ(index.Size(), 5);
    EXPECT_EQ(index.Nth("7", 3), 4);
    EXPECT_EQ(index.Last("7"), 4);
    // Extending with a one-entry list leaves an index of size 1 that knows only "9", so nothing of
    // the earlier four entries remains.
    index.Extend(TTimeList{{"9", std::nullopt}});
    EXPECT_EQ(index.Size(), 1);
    EXPECT_EQ(index.Last("7"), -1);
    EXPECT_EQ(index.Last("9"), 0);
}
