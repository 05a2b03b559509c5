// The fast batch build and result computation against the literal, scan-everything rendering in
// OracleLapChart.h, on many random passing lists and every result option.

#include "OracleLapChart.h"

#include "chart/KalvitorAlg.h"
#include "chart/LapChart.h"
#include "chart/Results.h"
#include "files/Settings.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <random>
#include <vector>

namespace {

// Uneven advances, so that a width taken from the wrong text (or the wrong count of "8"s) shows; a fixed
// advance would hide some of those mistakes.
class TUnevenTextMeasure : public TTextMeasure {
public:
    int TextWidth(const QString& text) const override {
        int width = 0;
        for (const QChar c : text)
            width += 3 + (c.unicode() * 7) % 11;
        return width;
    }
    int TextHeight(const QString&) const override { return 17; }
};

const TUnevenTextMeasure kUneven;
const TFixedTextMeasure kFixed(9, 14);

TSettingsRec Options(qint32 flags, qint32 minLapPercent, qint32 extraLaps) {
    TSettingsRec settings;
    settings.ResultFlags = flags;
    settings.MinLapPercent = minLapPercent;
    settings.ExtraLaps = extraLaps;
    return settings;
}

QString Quoted(const QString& s) {
    return QStringLiteral("\"%1\"").arg(s);
}

QString Describe(const TSettingsRec& s) {
    return QStringLiteral("flags %1, %2 %, %3 extra").arg(s.ResultFlags).arg(s.MinLapPercent).arg(s.ExtraLaps);
}

// The first difference between two charts, or an empty text when they agree in every cell, size and width.
QString GridDifference(const TStringGrid& ours, const TStringGrid& oracle) {
    if (ours.ColCount() != oracle.ColCount())
        return QStringLiteral("ColCount %1, oracle %2").arg(ours.ColCount()).arg(oracle.ColCount());
    if (ours.RowCount() != oracle.RowCount())
        return QStringLiteral("RowCount %1, oracle %2").arg(ours.RowCount()).arg(oracle.RowCount());
    if (ours.DefaultColWidth() != oracle.DefaultColWidth())
        return QStringLiteral("default width %1, oracle %2").arg(ours.DefaultColWidth()).arg(oracle.DefaultColWidth());
    if (ours.DefaultRowHeight() != oracle.DefaultRowHeight())
        return QStringLiteral("row height %1, oracle %2").arg(ours.DefaultRowHeight()).arg(oracle.DefaultRowHeight());
    for (int c = 0; c < ours.ColCount(); ++c) {
        if (ours.ColWidth(c) != oracle.ColWidth(c))
            return QStringLiteral("width of column %1: %2, oracle %3")
                .arg(c)
                .arg(ours.ColWidth(c))
                .arg(oracle.ColWidth(c));
        for (int r = 0; r < ours.RowCount(); ++r)
            if (ours.Cell(c, r) != oracle.Cell(c, r))
                return QStringLiteral("cell (%1,%2): %3, oracle %4")
                    .arg(c)
                    .arg(r)
                    .arg(Quoted(ours.Cell(c, r)), Quoted(oracle.Cell(c, r)));
    }
    return QString();
}

// One case: a chart possibly left over from an earlier race, a batch build of `lines`, then the result computed
// once for each entry of `runs` on the same chart, so later runs reuse, move or remove the columns of earlier ones.
struct TScenario {
    QStringList previous; // empty: the build starts on a fresh 2 x 2 grid
    TSettingsRec previousRun;
    QStringList lines;
    std::vector<TSettingsRec> runs;
    bool uneven = true;

    const TTextMeasure& Measure() const {
        if (uneven)
            return kUneven;
        return kFixed;
    }
};

// Runs the scenario through both and answers the first step at which they part, or nothing.
std::optional<QString> FirstDifference(const TScenario& sc) {
    const TTextMeasure& measure = sc.Measure();
    TStringGrid oracle;
    Oracle::TFields oracleFields;
    if (!sc.previous.isEmpty()) {
        Oracle::BuildLapChart(oracle, sc.previous, measure);
        Oracle::ComputeResults(oracle, sc.previous, sc.previousRun, measure, oracleFields);
    }
    TStringGrid ours = oracle;
    TResultFields ourFields;
    ourFields.FinishScanStart = oracleFields.FinishScanStart;
    ourFields.HighlightLimitCol = oracleFields.HighlightLimitCol;

    const std::optional<int> oracleCount = Oracle::BuildLapChart(oracle, sc.lines, measure);
    const TStringListLines source(sc.lines);
    const std::optional<int> ourCount = BuildLapChart(ours, source, measure);
    if (ourCount != oracleCount)
        return QStringLiteral("build: passing count %1, oracle %2")
            .arg(ourCount ? QString::number(*ourCount) : QStringLiteral("none"),
                 oracleCount ? QString::number(*oracleCount) : QStringLiteral("none"));
    if (const QString diff = GridDifference(ours, oracle); !diff.isEmpty())
        return QStringLiteral("build: ") + diff;

    for (size_t k = 0; k < sc.runs.size(); ++k) {
        Oracle::ComputeResults(oracle, sc.lines, sc.runs[k], measure, oracleFields);
        ComputeResults(ours, source, sc.runs[k], measure, ourFields);
        const QString step = QStringLiteral("result run %1 (%2): ").arg(k + 1).arg(Describe(sc.runs[k]));
        if (const QString diff = GridDifference(ours, oracle); !diff.isEmpty())
            return step + diff;
        if (ourFields.FinishScanStart != oracleFields.FinishScanStart)
            return step + QStringLiteral("FinishScanStart %1, oracle %2")
                              .arg(ourFields.FinishScanStart)
                              .arg(oracleFields.FinishScanStart);
        if (ourFields.HighlightLimitCol != oracleFields.HighlightLimitCol)
            return step + QStringLiteral("HighlightLimitCol %1, oracle %2")
                              .arg(ourFields.HighlightLimitCol)
                              .arg(oracleFields.HighlightLimitCol);
    }
    return std::nullopt;
}

// Drops whatever can go while the two still part, so a failure is reported on a small input.
TScenario Shrink(TScenario sc) {
    auto fails = [](const TScenario& s) { return FirstDifference(s).has_value(); };
    if (!sc.previous.isEmpty()) {
        TScenario t = sc;
        t.previous.clear();
        if (fails(t))
            sc = t;
    }
    for (size_t k = sc.runs.size(); k-- > 0 && sc.runs.size() > 1;) {
        TScenario t = sc;
        t.runs.erase(t.runs.begin() + static_cast<std::ptrdiff_t>(k));
        if (fails(t))
            sc = t;
    }
    for (qsizetype chunk = std::max<qsizetype>(sc.lines.size() / 2, 1); chunk >= 1; chunk /= 2) {
        for (qsizetype at = 0; at + chunk <= sc.lines.size();) {
            TScenario t = sc;
            t.lines.remove(at, chunk);
            if (fails(t))
                sc = t;
            else
                at += chunk;
        }
    }
    return sc;
}

std::string Report(const TScenario& found) {
    const TScenario small = Shrink(found);
    QStringList quoted;
    for (const QString& line : small.lines)
        quoted << Quoted(line);
    QStringList runs;
    for (const TSettingsRec& run : small.runs)
        runs << Describe(run);
    QString text = QStringLiteral("%1\n  lines: [%2]\n  runs: %3\n  measure: %4")
                       .arg(*FirstDifference(small), quoted.join(QStringLiteral(", ")), runs.join(QStringLiteral("; ")),
                            small.uneven ? QStringLiteral("uneven") : QStringLiteral("fixed"));
    if (!small.previous.isEmpty()) {
        QStringList previous;
        for (const QString& line : small.previous)
            previous << Quoted(line);
        text += QStringLiteral("\n  on the chart of: [%1] with %2")
                    .arg(previous.join(QStringLiteral(", ")), Describe(small.previousRun));
    }
    return text.toStdString();
}

// Random passing lists shaped like races: riders of different speed (so some are lapped), late starters and
// drop-outs, a flag near the end (or none, or several, or one long before the end), and the operator's slips:
// empty lines, a line confirmed twice, letter case typed differently, stray blanks.
class TRaceGenerator {
public:
    explicit TRaceGenerator(unsigned seed) : random_(seed) {}

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }

    QString RiderName() {
        switch (Pick(0, 13)) {
        case 0:
            return QString::number(Pick(1, 30)) + QChar(char16_t(u'a' + Pick(0, 3)));
        case 1:
            return QString::number(Pick(1, 9)) + QStringLiteral(" ");
        case 2:
            return QStringLiteral(" ") + QString::number(Pick(1, 9));
        case 3: {
            QString longer;
            const int len = Pick(8, 22);
            for (int i = 0; i < len; ++i)
                longer.append(QChar(char16_t(u'0' + Pick(0, 9))));
            return longer;
        }
        case 4:
            return QString::number(Pick(100, 99999)); // 3 to 5 characters
        case 5: {
            static const char16_t* odd[] = {u"5\u00DF", u"\u0131", u"\u017F1", u"\u00E9t\u00E9", u"Uitslag", u"Ja",
                                            u"VLAG ",   u"vlagg",  u"VLA",     u"v-lag",         u"ab12cd",  u"Ronden"};
            return QString::fromUtf16(odd[Pick(0, 11)]);
        }
        case 6:
            return QStringLiteral("T") + QString::number(Pick(1, 20)) + QStringLiteral("x");
        default:
            return QString::number(Pick(1, 40));
        }
    }

    // The same rider as typed once more: ASCII letters in either case.
    QString CaseVariant(const QString& name) {
        QString out = name;
        for (QChar& c : out) {
            const char16_t u = c.unicode();
            if (u >= u'a' && u <= u'z' && Chance(40))
                c = QChar(char16_t(u - 32));
            else if (u >= u'A' && u <= u'Z' && Chance(40))
                c = QChar(char16_t(u + 32));
        }
        return out;
    }

    QString FlagLine() {
        static const char* flags[] = {"VLAG", "vlag", "Vlag", "vLaG", "VLAg", "vlaG"};
        return QString::fromLatin1(flags[Pick(0, 5)]);
    }

    std::vector<QString> Riders(int count) {
        std::vector<QString> riders;
        while (static_cast<int>(riders.size()) < count) {
            const QString name = RiderName();
            bool taken = false;
            for (const QString& r : riders)
                taken = taken || Oracle::SameRider(r, name);
            if (!taken)
                riders.push_back(name);
        }
        return riders;
    }

    QStringList Race(int maxRiders, int maxLaps) {
        const int riderCount = Pick(1, maxRiders);
        const std::vector<QString> riders = Riders(riderCount);
        struct Passing {
            double time;
            int rider;
        };
        std::vector<Passing> passings;
        const int laps = Pick(1, maxLaps);
        for (int i = 0; i < riderCount; ++i) {
            const double lapTime = 1.0 + Pick(0, 60) / 100.0;
            double t = Chance(15) ? Pick(1, 4) * lapTime : Pick(0, 20) / 100.0; // late starters
            const int ridden = Chance(15) ? Pick(0, laps) : laps + Pick(0, 1);  // drop-outs
            for (int k = 0; k < ridden; ++k) {
                t += lapTime * (1.0 + Pick(-5, 5) / 100.0);
                passings.push_back({t, i});
            }
        }
        std::stable_sort(passings.begin(), passings.end(),
                         [](const Passing& a, const Passing& b) { return a.time < b.time; });

        QStringList lines;
        const int flagAt = passings.empty() ? 0 : Pick(0, static_cast<int>(passings.size()));
        const int flagKind = Pick(0, 9); // 0-5: one flag, 6: none, 7: two flags, 8: flag early, 9: flag last
        for (int i = 0; i < static_cast<int>(passings.size()); ++i) {
            if ((flagKind <= 5 || flagKind == 7) && i == std::max(flagAt, static_cast<int>(passings.size()) * 3 / 4))
                lines << FlagLine();
            if (flagKind == 7 && i == flagAt / 2)
                lines << FlagLine();
            if (flagKind == 8 && i == flagAt / 4)
                lines << FlagLine();
            const QString& name = riders[static_cast<size_t>(passings[static_cast<size_t>(i)].rider)];
            lines << (Chance(30) ? CaseVariant(name) : name);
            if (Chance(4))
                lines << QString();
            if (Chance(3))
                lines << lines.last(); // Enter pressed twice
        }
        if (flagKind == 9)
            lines << FlagLine();
        if (Chance(10))
            lines << QString();
        return lines;
    }

    // No race shape at all: any mix of a few riders, flags and empty lines.
    QStringList Jumble(int maxLength) {
        const std::vector<QString> riders = Riders(Pick(1, 6));
        QStringList lines;
        const int length = Pick(0, maxLength);
        for (int i = 0; i < length; ++i) {
            const int what = Pick(0, 19);
            if (what == 0)
                lines << QString();
            else if (what == 1)
                lines << FlagLine();
            else
                lines << CaseVariant(riders[static_cast<size_t>(Pick(0, static_cast<int>(riders.size()) - 1))]);
        }
        return lines;
    }

    QStringList AnyList() {
        const int kind = Pick(0, 9);
        if (kind == 0)
            return Jumble(4);
        if (kind <= 3)
            return Jumble(40);
        if (kind == 4)
            return Race(40, 6);
        if (kind == 5)
            return Race(3, 45); // few riders, many laps: the minimum lap's rounding matters
        return Race(12, 12);
    }

    qint32 Percent() {
        static const int common[] = {0, 50, 77, 100};
        static const int rounding[] = {33, 75, 95};
        return Chance(80) ? common[Pick(0, 3)] : rounding[Pick(0, 2)];
    }

    TSettingsRec AnyOptions(qint32 flags) { return Options(flags, Percent(), Pick(-9, 9)); }

private:
    std::mt19937 random_;
};

} // namespace

TEST(Oracle, AgreesWithHandWorkedCases) {
    // The oracle is only worth trusting if it reproduces the hand-worked cases itself.
    const QStringList worked = {"1", "2", "3", "4", "1", "2", "3", "4", "1", "2", "3"};
    TStringGrid grid;
    ASSERT_EQ(Oracle::BuildLapChart(grid, worked, kFixed), 11);
    Oracle::TFields fields;
    Oracle::ComputeResults(grid, worked, Options(rfMustHaveFinished | rfDetermineResult, 50, 0), kFixed, fields);
    EXPECT_EQ(fields.FinishScanStart, 8);
    EXPECT_EQ(grid.Cell(4, 0), "Uitslag");
    EXPECT_EQ(grid.Cell(4, 1) + grid.Cell(4, 2) + grid.Cell(4, 3) + grid.Cell(4, 4), "123");
    EXPECT_EQ(fields.HighlightLimitCol, 4);

    Oracle::ComputeResults(
        grid, worked, Options(rfMustHaveFinished | rfDetermineResult | rfShowLaps | rfWinnerNotFirstFlagged, 50, 0),
        kFixed, fields);
    EXPECT_EQ(fields.FinishScanStart, 5);
    EXPECT_EQ(grid.Cell(4, 1) + grid.Cell(4, 2) + grid.Cell(4, 3) + grid.Cell(4, 4), "1234");
    EXPECT_EQ(grid.Cell(5, 0), "Ronden");
    EXPECT_EQ(grid.Cell(5, 1) + grid.Cell(5, 2) + grid.Cell(5, 3) + grid.Cell(5, 4), "3332");

    const QStringList mixed = {"5", "3", "5", "VLAG", "3", "12a", "12A", "123"};
    ASSERT_EQ(Oracle::BuildLapChart(grid, mixed, kFixed), 7);
    EXPECT_EQ(grid.Cell(0, 0), "PL");
    EXPECT_EQ(grid.Cell(1, 1) + "," + grid.Cell(1, 2) + "," + grid.Cell(1, 3) + "," + grid.Cell(1, 4), "5,3,12a,123");
    EXPECT_EQ(grid.Cell(2, 1) + "," + grid.Cell(2, 2) + "," + grid.Cell(2, 3), "5,3,12A");
    EXPECT_EQ(grid.ColWidth(1), 4 * 9); // "123" needs four "8"s
    EXPECT_EQ(grid.ColWidth(2), 4 * 9); // every entry short: the default of "888A"

    struct {
        int laps, percent;
        long long m;
    } minimum[] = {{10, 50, 5}, {5, 50, 2},   {3, 50, 2},   {7, 50, 4},
                   {1, 50, 0},  {14, 75, 10}, {30, 95, 29}, {42, 75, 31}};
    for (const auto& c : minimum)
        EXPECT_EQ(Oracle::MinimumLap(c.laps, c.percent, 0), c.m) << c.laps << " laps at " << c.percent;
}

TEST(Oracle, MinimumLapAgreesOverTheWholeRange) {
    for (int laps = 0; laps <= 400; ++laps)
        for (int percent = 0; percent <= 100; ++percent)
            for (int extra = -9; extra <= 9; extra += 3)
                ASSERT_EQ(MinimumLap(laps, percent, extra), Oracle::MinimumLap(laps, percent, extra))
                    << laps << " laps at " << percent << "% + " << extra;
    // Stored options are not trusted to stay in the dialog's range.
    for (const qint32 percent : {-100, -50, 101, 250, 100000})
        for (int laps = 0; laps <= 60; ++laps)
            ASSERT_EQ(MinimumLap(laps, percent, 0), Oracle::MinimumLap(laps, percent, 0)) << laps << " at " << percent;
}

TEST(Oracle, RandomListsEveryFlagPairAndRecomputation) {
    TRaceGenerator gen(20240917);
    TScenario last;
    // 4096 lists: the first two result runs walk every ordered pair of the 32 flag values, so each reuse and
    // removal path of the result columns is taken from each starting layout.
    for (int i = 0; i < 4096; ++i) {
        TScenario sc;
        sc.lines = gen.AnyList();
        sc.uneven = gen.Chance(75);
        if (gen.Chance(25) && !last.lines.isEmpty()) {
            sc.previous = last.lines;
            sc.previousRun = last.runs.front();
        }
        sc.runs.push_back(gen.AnyOptions(i % 32));
        sc.runs.push_back(gen.AnyOptions((i / 32) % 32));
        sc.runs.push_back(gen.AnyOptions(gen.Pick(0, 31)));
        if (FirstDifference(sc)) {
            FAIL() << "list " << i << ": " << Report(sc);
        }
        last = sc;
    }
}

TEST(Oracle, EveryOptionCombinationOnFixedRaces) {
    TRaceGenerator gen(77);
    for (int race = 0; race < 6; ++race) {
        TScenario sc;
        sc.lines = race < 3 ? gen.Race(8, 10) : gen.Race(3, 30);
        for (qint32 flags = 0; flags < 32; ++flags)
            for (const qint32 percent : {0, 50, 77, 100})
                for (qint32 extra = -9; extra <= 9; ++extra) {
                    sc.runs = {Options(flags, percent, extra), Options(31 - flags, 100 - percent, -extra)};
                    if (FirstDifference(sc)) {
                        FAIL() << "race " << race << ": " << Report(sc);
                    }
                }
    }
}

TEST(Oracle, LongRacesWithManyRidersAndLaps) {
    // Long enough for the flag to fall outside the tail the finish rule searches, and for late riders to trail
    // many columns behind the leader.
    TRaceGenerator gen(4242);
    for (int i = 0; i < 24; ++i) {
        TScenario sc;
        sc.lines = i % 2 == 0 ? gen.Race(60, 25) : gen.Race(8, 120);
        for (int k = 0; k < 4; ++k)
            sc.runs.push_back(gen.AnyOptions(gen.Pick(0, 31)));
        if (FirstDifference(sc)) {
            FAIL() << "long race " << i << ": " << Report(sc);
        }
    }
}

TEST(Oracle, ShortListsLeaveTheChartAlone) {
    // Fewer than two lines: neither side touches a chart that already holds a race and its result.
    TRaceGenerator gen(5);
    for (int i = 0; i < 200; ++i) {
        TScenario sc;
        sc.previous = gen.Race(10, 8);
        sc.previousRun = gen.AnyOptions(gen.Pick(0, 31));
        if (gen.Chance(50))
            sc.lines << (gen.Chance(50) ? gen.RiderName() : QString());
        sc.runs.push_back(gen.AnyOptions(gen.Pick(0, 31)));
        if (FirstDifference(sc)) {
            FAIL() << "short list " << i << ": " << Report(sc);
        }
    }
}
