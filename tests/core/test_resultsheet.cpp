// The result sheet against the chart it is read from: its order and laps against the result columns of the literal
// oracle on random timed races, its times against the readout, and its HTML and CSV as files.

#include "OracleLapChart.h"
#include "OracleTiming.h"

#include "chart/KalvitorAlg.h"
#include "chart/Results.h"
#include "files/EntryListFile.h"
#include "files/Settings.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"
#include "publish/ResultSheet.h"
#include "publish/ResultSheetCsv.h"
#include "publish/ResultSheetHtml.h"
#include "publish/SheetCells.h"
#include "timing/TimeFormat.h"
#include "timing/Timing.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Every sheet and formatter call in these tests gets this locale. The CSV expectations show a
// decimal comma, while SheetDurationText with no separator argument gives a dot.
const QLocale kDutch(QLocale::Dutch, QLocale::Netherlands);
// Every chart in these tests is built with this one fixed measure, so the oracle's column layout
// is the same on each run.
const TFixedTextMeasure kMeasure(8, 16);
constexpr double kSecondsPerDay = 86400.0;
// 15 March 2023, 12:00 local time.
constexpr TDateTime kStart = 45000.5;

// Builds settings with only the result flags, the minimum lap percentage and the extra laps set;
// all other fields keep their defaults.
TSettingsRec Options(qint32 flags, qint32 percent, qint32 extra) {
    TSettingsRec s;
    s.ResultFlags = flags;
    s.MinLapPercent = percent;
    s.ExtraLaps = extra;
    return s;
}

// Turns seconds after kStart into a TDateTime, which counts days. For example, At(60) is kStart +
// 60 / 86400, about kStart + 0.000694.
TDateTime At(double seconds) {
    return kStart + seconds / kSecondsPerDay;
}

// The chart with its result, built by the oracle so the sheet is checked against a chart the core did not make.
TStringGrid Chart(const QStringList& lines, const TSettingsRec& options) {
    // The oracle first lays out the lap columns from the lines. ComputeResults then reads that
    // grid to add the result columns, so the order of the two calls matters.
    TStringGrid grid;
    // The fields ComputeResults fills are not used here; only the grid is returned.
    Oracle::TFields fields;
    Oracle::BuildLapChart(grid, lines, kMeasure);
    Oracle::ComputeResults(grid, lines, options, kMeasure, fields);
    return grid;
}

// A time list as registration leaves it: one entry per passing as typed, the flag as "vlag".
TTimeList TimeList(const QStringList& lines, const std::vector<double>& seconds) {
    TTimeList list;
    QHash<QString, int> laps;
    // The loop skips empty lines but keeps index i for both seconds and LineIndex, so seconds
    // needs one entry per line, empty lines included.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const bool flag = IsFlagLine(lines[i]);
        TDataRec rec;
        rec.PassTime = At(seconds[static_cast<size_t>(i)]);
        rec.LineIndex = i;
        // Laps are counted per folded start number, so two spellings of one rider share a count;
        // flag lines get lap 0. In the worked race the "7" at index 5 gets LapNo 2.
        rec.LapNo = flag ? 0 : ++laps[FoldStartNumber(lines[i])];
        // The flag entry always gets the text "vlag", however the line was typed.
        list.push_back({flag ? QStringLiteral("vlag") : lines[i], rec});
    }
    return list;
}

// A failed import fails the test through EXPECT_TRUE, prints the importer's error and returns an
// empty list, so the test can still run to its end.
TEntryList Entries(const QString& csv) {
    const TEntryListImport imported = ImportEntryList(csv.toUtf8());
    EXPECT_TRUE(imported.List.has_value()) << imported.Error.toStdString();
    return imported.List.value_or(TEntryList());
}

// Start numbers as std::string, so gtest prints a differing order readably.
std::vector<std::string> Numbers(const std::vector<TSheetRow>& rows) {
    std::vector<std::string> numbers;
    for (const TSheetRow& row : rows)
        numbers.push_back(row.StartNumber.toStdString());
    return numbers;
}

// ---- A hand-worked race ----

// Riders 7, 12 and 3 ride two laps, 9 starts late and is flagged after one, 5 stops before the flag.
struct TWorkedRace {
    // Rider 9's only line comes after the flag, and 5's only line comes before it.
    QStringList lines = {"7", "12", "3", "5", "VLAG", "7", "12", "9", "3"};
    // One time per line, the flag's included. Rider 7 passes at 60 and 118.5 s, so lap 2 takes
    // 58.5 s and his total is 1:58.500.
    std::vector<double> seconds = {60.000, 62.250, 70.000, 75.500, 110.000, 118.500, 121.000, 125.000, 150.123};
    // The grid carries the oracle's result columns, which the sheet builder reads for its order.
    TStringGrid grid = Chart(lines, Options(rfMustHaveFinished | rfDetermineResult | rfShowLaps, 50, 0));
    TTimeList list = TimeList(lines, seconds);
};

// The values test the CSV quoting and the HTML escaping: a club starting with "=", a name holding
// ";" and doubled quotes, and a club holding markup. Rider 9 has no entry.
const QString kWorkedEntries = QStringLiteral("Nr;Naam;Club;Klasse\n"
                                              "7;Andr\u00e9 Dupr\u00e9;MC Oss;MX1\n"
                                              "12;S\u00f8ren Kj\u00e6r;MX Aarhus;MX2\n"
                                              "3;Pawe\u0142 \u0141ukasz;=HYPERLINK(\"x\");MX1\n"
                                              "5;\"Jan; \"\"de Snelle\"\"\";<b>&Co</b>;MX2\n");

TEST(ResultSheet, HandWorkedRaceAsCsv) {
    const TWorkedRace race;
    TEntryList entries = Entries(kWorkedEntries);
    // Arguments: chart, time list, race start, circuit length (shown in metres in the subtitle),
    // entries, race file path, date and locale. The title is built from the file's base name
    // without its extension.
    const TResultSheet sheet =
        MakeResultSheet(race.grid, race.list, kStart, 1000, entries, QStringLiteral("/races/zomercross heat1.txt"),
                        QDate(2000, 1, 1), kDutch);
    EXPECT_EQ(sheet.Title, QStringLiteral("Uitslag zomercross heat1"));
    // The date and time of the last passing (rider 3, 150.123 s after noon); the given date is only a stand-in.
    EXPECT_EQ(sheet.Subtitle, QStringLiteral("15-03-2023, laatste doorkomst 12:02:30, circuit 1000\u00A0m"));
    // Speeds follow from laps × 1000 m over the total: 2000 m in 118.5 s is 60.76 km/h. Gaps count
    // from 7's 118.5 s: 12 is 2.5 s behind and 3 is 31.623 s behind. Rider 9 is one lap down, so
    // his gap is given in laps.
    const QString expected = QStringLiteral(
        "\uFEFFPos;Pos. klasse;Nr;Naam;Club;Klasse;Ronden;Totaaltijd;Achterstand;Snelste ronde;In ronde;Gem. "
        "snelheid;Status\r\n"
        "1;1;7;Andr\u00e9 Dupr\u00e9;MC Oss;MX1;2;1:58,500;;0:58,500;2;60,76;\r\n"
        "2;1;12;S\u00f8ren Kj\u00e6r;MX Aarhus;MX2;2;2:01,000;0:02,500;0:58,750;2;59,50;\r\n"
        "3;2;3;Pawe\u0142 \u0141ukasz;\"'=HYPERLINK(\"\"x\"\")\";MX1;2;2:30,123;0:31,623;1:10,000;1;47,96;\r\n"
        "4;1;9;;;;1;2:05,000;1 ronde;2:05,000;1;28,80;\r\n"
        ";;5;\"Jan; \"\"de Snelle\"\"\";<b>&Co</b>;MX2;1;1:15,500;;1:15,500;1;47,68;Uitgevallen\r\n");
    // The comparison is on UTF-8 bytes, so a mismatch shows the BOM and the accented letters as
    // they are written out.
    EXPECT_EQ(ResultSheetCsv(sheet).toStdString(), expected.toUtf8().toStdString());
}

TEST(ResultSheet, TimesAreTheReadoutsOwn) {
    const TWorkedRace race;
    const TResultSheet sheet =
        MakeResultSheet(race.grid, race.list, kStart, 1000, TEntryList(), QString(), QDate(), kDutch);
    // The "Uitslag" cell readout shows the total time and speed; the lap cell readout the fastest lap.
    const int u = Oracle::FindColumn(race.grid, Oracle::kUitslag);
    // The lookup at (u, row.Position) depends on each ranked row's Position being its row in the
    // result column.
    for (const TSheetRow& row : sheet.Overall.Ranked) {
        ASSERT_TRUE(row.TotalTime && row.FastestLap);
        // The readout for a result cell covers the rider's whole distance: his laps times the 1000
        // m circuit.
        EXPECT_EQ(OracleTiming::ShowCellTime(race.grid, u, row.Position, race.list, kStart, 1000, kDutch).Text,
                  OracleTiming::ReadoutText(row.StartNumber, *row.TotalTime, row.Laps * 1000LL, kDutch));
        // Lap columns are numbered by lap, so FastestLapNo is also the column to search for the
        // rider's cell.
        int r = 1;
        while (r < race.grid.RowCount() && race.grid.Cell(row.FastestLapNo, r) != row.StartNumber)
            ++r;
        ASSERT_LT(r, race.grid.RowCount());
        EXPECT_EQ(OracleTiming::ShowCellTime(race.grid, row.FastestLapNo, r, race.list, kStart, 1000, kDutch).Text,
                  OracleTiming::ReadoutText(row.StartNumber, *row.FastestLap, 1000, kDutch));
    }
    ASSERT_TRUE(sheet.FastestLap.has_value());
    // The race's fastest lap is 7's second lap (118.5 − 60 s).
    EXPECT_EQ(SheetDurationText(*sheet.FastestLap, kDutch), QStringLiteral("0:58.500"));
}

TEST(ResultSheet, OneTablePerClassWithPlacesInClassAndOverall) {
    const TWorkedRace race;
    const TResultSheet sheet =
        MakeResultSheet(race.grid, race.list, kStart, 1000, Entries(kWorkedEntries), QString(), QDate(), kDutch);
    ASSERT_TRUE(sheet.ByClass);
    // Two tables come from the entry list's classes, and a third gathers rider 9, who has no
    // entry.
    ASSERT_EQ(sheet.Classes.size(), 3u);
    const TSheetTable& mx1 = sheet.Classes[0];
    const TSheetTable& mx2 = sheet.Classes[1];
    const TSheetTable& none = sheet.Classes[2];
    EXPECT_EQ(mx1.Title, QStringLiteral("MX1"));
    EXPECT_EQ(Numbers(mx1.Ranked), (std::vector<std::string>{"7", "3"}));
    // Rider 3 is second in MX1 but third overall, behind 12 of MX2.
    EXPECT_EQ(mx1.Ranked[1].ClassPosition, 2);
    EXPECT_EQ(mx1.Ranked[1].Position, 3);
    // Behind the class winner, not the overall one.
    ASSERT_TRUE(mx1.Ranked[1].TimeBehind.has_value());
    EXPECT_EQ(SheetDurationText(*mx1.Ranked[1].TimeBehind, kDutch), QStringLiteral("0:31.623"));
    EXPECT_EQ(mx2.Title, QStringLiteral("MX2"));
    EXPECT_EQ(Numbers(mx2.Ranked), (std::vector<std::string>{"12"}));
    EXPECT_EQ(mx2.Ranked[0].ClassPosition, 1);
    EXPECT_EQ(mx2.Ranked[0].Position, 2);
    // 12 wins MX2, so he has no gap in his class table, although he is 2.5 s behind 7 overall.
    EXPECT_FALSE(mx2.Ranked[0].TimeBehind.has_value());
    EXPECT_EQ(Numbers(mx2.NotRanked), (std::vector<std::string>{"5"}));
    EXPECT_EQ(none.Title, kNoClassTitle);
    EXPECT_EQ(Numbers(none.Ranked), (std::vector<std::string>{"9"}));
    EXPECT_EQ(none.Ranked[0].ClassPosition, 1);
    // Rider 9 is alone in his table, so he has no lap gap there, while overall he is one lap down
    // on 7.
    EXPECT_EQ(none.Ranked[0].LapsBehind, 0);
    // The flat table keeps the overall gaps.
    EXPECT_EQ(sheet.Overall.Ranked[3].LapsBehind, 1);
}

TEST(ResultSheet, ClassNamesIgnoreLetterCase) {
    const TWorkedRace race;
    const TResultSheet sheet =
        MakeResultSheet(race.grid, race.list, kStart, 1000,
                        Entries("Nr;Naam;Klasse\n7;A;MX2\n12;B;mx2\n3;C;MX1\n5;D;Mx2\n"), QString(), QDate(), kDutch);
    std::vector<std::string> titles;
    for (const TSheetTable& table : sheet.Classes)
        titles.push_back(table.Title.toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"MX2", "MX1", kNoClassTitle.toStdString()}));
    ASSERT_EQ(sheet.Classes.size(), 3u);
    EXPECT_EQ(Numbers(sheet.Classes[0].Ranked), (std::vector<std::string>{"7", "12"}));
    EXPECT_EQ(sheet.Classes[0].Ranked[1].ClassPosition, 2);
    // Rider 5 falls in the merged MX2 table, among its riders without a place.
    EXPECT_EQ(Numbers(sheet.Classes[0].NotRanked), (std::vector<std::string>{"5"}));
}

TEST(ResultSheet, ALapTheCheckDoubtsIsNoFastestLap) {
    const TWorkedRace race;
    struct Case {
        const char* name;
        // (start number, lap) pairs; a lap named here may not count as anyone's fastest.
        QSet<QPair<QString, int>> doubtful;
        std::string sevensFastest;
        int sevensLap;
        std::string racesFastest;
    } cases[] = {
        {"nothing doubted", {}, "0:58.500", 2, "0:58.500"},
        {"his best lap doubted", {{"7", 2}}, "1:00.000", 1, "0:58.750"},
        {"another rider's lap doubted", {{"12", 1}}, "0:58.500", 2, "0:58.500"},
    };
    for (const Case& c : cases) {
        TSheetJudgement judged;
        judged.DoubtfulLaps = c.doubtful;
        const TResultSheet sheet =
            MakeResultSheet(race.grid, race.list, kStart, 1000, TEntryList(), QString(), QDate(), kDutch, judged);
        const TSheetRow& seven = sheet.Overall.Ranked.front();
        ASSERT_TRUE(seven.FastestLap && sheet.FastestLap) << c.name;
        EXPECT_EQ(SheetDurationText(*seven.FastestLap, kDutch).toStdString(), c.sevensFastest) << c.name;
        EXPECT_EQ(seven.FastestLapNo, c.sevensLap) << c.name;
        EXPECT_EQ(SheetDurationText(*sheet.FastestLap, kDutch).toStdString(), c.racesFastest) << c.name;
    }
}

TEST(ResultSheet, TheOfficialsDecisionsMoveRidersAsTheySay) {
    // The chart ranks 7, 12, 3 (two laps, by finishing order) and 9 (one lap); 5 has no place.
    const TWorkedRace race;
    struct Case {
        const char* name;
        // The fields as the cases use them: start number, disqualified, places down, laps taken
        // off, milliseconds added.
        std::vector<TRiderDecision> decisions;
        std::vector<std::string> ranked;
        std::vector<std::string> notRanked;
    } cases[] = {
        {"none", {}, {"7", "12", "3", "9"}, {"5"}},
        {"the winner disqualified", {{"7", true, 0, 0, 0}}, {"12", "3", "9"}, {"5", "7"}},
        {"two places", {{"7", false, 2, 0, 0}}, {"12", "3", "7", "9"}, {"5"}},
        {"more places than riders behind", {{"12", false, 9, 0, 0}}, {"7", "3", "9", "12"}, {"5"}},
        {"a lap: behind the riders of more laps, before the slower one of his own",
         {{"7", false, 0, 1, 0}},
         {"12", "3", "7", "9"},
         {"5"}},
        {"three seconds: behind the rider he beat by two and a half",
         {{"7", false, 0, 0, 3000}},
         {"12", "7", "3", "9"},
         {"5"}},
        {"a place each for two riders in a row",
         {{"7", false, 1, 0, 0}, {"12", false, 1, 0, 0}},
         {"3", "7", "12", "9"},
         {"5"}},
    };
    for (const Case& c : cases) {
        TSheetJudgement judged;
        for (const TRiderDecision& d : c.decisions)
            judged.Status.Set(d);
        const TResultSheet sheet =
            MakeResultSheet(race.grid, race.list, kStart, 1000, TEntryList(), QString(), QDate(), kDutch, judged);
        EXPECT_EQ(Numbers(sheet.Overall.Ranked), c.ranked) << c.name;
        EXPECT_EQ(Numbers(sheet.Overall.NotRanked), c.notRanked) << c.name;
        // Places are renumbered 1..n after the moves, with no gaps left by the disqualified rider.
        for (size_t k = 0; k < sheet.Overall.Ranked.size(); ++k)
            EXPECT_EQ(sheet.Overall.Ranked[k].Position, int(k + 1)) << c.name;
    }
    TSheetJudgement dsq;
    dsq.Status.Set({"7", true, 0, 0, 0});
    dsq.Status.Set({"3", false, 2, 0, 0});
    // With two laps required, rider 5 (one lap) must show the reason for too few laps.
    dsq.MinimumLaps = 2;
    const TResultSheet sheet =
        MakeResultSheet(race.grid, race.list, kStart, 1000, Entries(kWorkedEntries + "44;Piet Niet;;MX1\n"), QString(),
                        QDate(), kDutch, dsq);
    const QByteArray csv = ResultSheetCsv(sheet);
    // With 7 out, 3 goes two places down from second: last, behind 9. 5 lacks the laps for a place.
    EXPECT_NE(csv.indexOf(";;5;"), -1);
    EXPECT_TRUE(csv.contains(";Te weinig ronden\r\n")) << csv.toStdString();
    EXPECT_TRUE(csv.contains(";DSQ\r\n")) << csv.toStdString();
    EXPECT_TRUE(csv.contains(";2 pl. straf\r\n")) << csv.toStdString();
    // The non-starter is written after every other row, with 0 laps and empty time columns.
    EXPECT_TRUE(csv.endsWith(";;44;Piet Niet;;MX1;0;;;;;;Niet gestart\r\n")) << csv.toStdString();
    EXPECT_EQ(Numbers(sheet.Overall.NotStarted), std::vector<std::string>{"44"});
    ASSERT_TRUE(sheet.ByClass);
    EXPECT_EQ(Numbers(sheet.Classes[0].NotStarted), std::vector<std::string>{"44"});
    // The disqualified 7 is an MX1 rider and comes last among that class's riders without a place.
    EXPECT_EQ(sheet.Classes[0].NotRanked.back().Reason, kReasonDisqualified);
}

TEST(ChartCellEntry, NamesTheRiderOfAStartNumberCellOnly) {
    const TWorkedRace race;
    // Riders "1" and "2" are on the list only so a lap count that equals their number is seen not to name them.
    const TEntryList entries = Entries(kWorkedEntries + QStringLiteral("1;Een;;\n2;Twee;;\n"));
    // The core's own column lookup, unlike the oracle's FindColumn above.
    const int result = FindColumn(race.grid, kResultHeader);
    const int laps = FindColumn(race.grid, kLapsHeader);
    // The worked chart has two lap columns, then the result column, then the laps column.
    ASSERT_EQ(result, 3);
    ASSERT_EQ(laps, 4);
    ASSERT_EQ(race.grid.Cell(1, 1), QStringLiteral("7"));
    // Rider 7's lap count is "2", the same text as rider "2"'s start number.
    ASSERT_EQ(race.grid.Cell(laps, 1), QStringLiteral("2"));
    struct TCase {
        int col, row;
        QString expected;
    } const cases[] = {
        {1, 1, QStringLiteral("Andr\u00e9 Dupr\u00e9\nClub: MC Oss\nKlasse: MX1")},
        {result, 2, QStringLiteral("S\u00f8ren Kj\u00e6r\nClub: MX Aarhus\nKlasse: MX2")},
        {1, 5, {}},    // rider 9 is not on the list
        {laps, 1, {}}, // a lap count, not a start number
        {0, 1, {}},    // the fixed column
        {1, 0, {}},    // the fixed row
        {2, 5, {}},    // an empty cell
        {99, 1, {}},   // outside the chart
        {1, 99, {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ChartCellEntryText(race.grid, c.col, c.row, entries), c.expected) << c.col << "," << c.row;
    // Without club or class only the name; the chart's live columns all hold start numbers.
    TStringGrid live;
    Oracle::BuildLapChart(live, race.lines, kMeasure);
    // The entry's start number " 7 " is written with spaces, yet it still names the chart's "7".
    EXPECT_EQ(ChartCellEntryText(live, 1, 1, Entries(QStringLiteral("Nr;Naam\n 7 ;Zeven\n"))), QStringLiteral("Zeven"));
    // In a live chart the last column is a lap column, so its start numbers name riders too.
    EXPECT_EQ(ChartCellEntryText(live, live.ColCount() - 1, 1, entries),
              QStringLiteral("Andr\u00e9 Dupr\u00e9\nClub: MC Oss\nKlasse: MX1"));
    EXPECT_EQ(ChartCellEntryText(live, 1, 1, TEntryList()), QString());
}

TEST(ResultSheet, WithoutTimesOrResultColumns) {
    const TWorkedRace race;
    // No race start (a race begun while registration ran): no total times, but the laps after the first have
    // both their ends timed.
    const TResultSheet unstarted = MakeResultSheet(race.grid, race.list, 0, 1000, TEntryList(),
                                                   QStringLiteral("heat.txt"), QDate(2024, 5, 12), kDutch);
    ASSERT_TRUE(unstarted.HasTimes);
    EXPECT_FALSE(unstarted.Overall.Ranked[0].TotalTime.has_value());
    ASSERT_TRUE(unstarted.Overall.Ranked[0].FastestLap.has_value());
    // Rider 7's lap 2, from 60 to 118.5 s.
    EXPECT_NEAR(*unstarted.Overall.Ranked[0].FastestLap * 86'400.0, 58.5, 1e-6);
    // No time records at all: nothing is timed, and the sheet has no time columns.
    TTimeList withoutRecords = race.list;
    // With every record freed, HasTimes is false and the CSV header loses all its time columns.
    FreeTimeRecords(withoutRecords);
    const TResultSheet untimed = MakeResultSheet(race.grid, withoutRecords, 0, 1000, TEntryList(),
                                                 QStringLiteral("heat.txt"), QDate(2024, 5, 12), kDutch);
    EXPECT_FALSE(untimed.HasTimes);
    EXPECT_EQ(untimed.Subtitle, QStringLiteral("12-05-2024"));
    EXPECT_TRUE(ResultSheetCsv(untimed).startsWith(
        "\xEF\xBB\xBFPos;Pos. klasse;Nr;Naam;Club;Klasse;Ronden;Status\r\n1;;7;;;;2;\r\n"));
    // No list and no path: the title is the bare word and the subtitle only the date.
    const TResultSheet noList = MakeResultSheet(race.grid, {}, 0, 1000, TEntryList(), {}, QDate(2024, 5, 12), kDutch);
    EXPECT_EQ(noList.Title, QStringLiteral("Uitslag"));
    EXPECT_EQ(noList.Subtitle, QStringLiteral("12-05-2024"));

    // A chart in live mode has lap columns only: every rider is listed, none ranked.
    TStringGrid live;
    Oracle::BuildLapChart(live, race.lines, kMeasure);
    // The live chart has no result column. The riders without a place come with most laps first
    // (7, 12, 3), then by when they finished that lap: 5 at 75.5 s before 9 at 125 s.
    const TResultSheet unranked = MakeResultSheet(live, race.list, kStart, 1000, TEntryList(), {}, {}, kDutch);
    EXPECT_TRUE(unranked.Overall.Ranked.empty());
    EXPECT_EQ(Numbers(unranked.Overall.NotRanked), (std::vector<std::string>{"7", "12", "3", "5", "9"}));

    // An empty grid still gives a CSV with its BOM and header.
    const TResultSheet empty = MakeResultSheet(TStringGrid(), {}, 0, 1000, TEntryList(), {}, {}, kDutch);
    EXPECT_EQ(empty.Overall.RiderCount(), 0);
    EXPECT_EQ(ResultSheetCsv(empty), QByteArray("\xEF\xBB\xBFPos;Pos. klasse;Nr;Naam;Club;Klasse;Ronden;Status\r\n"));
}

TEST(ResultSheet, HostileTimesAreLeftOut) {
    TWorkedRace race;
    // List indices match the lines, since the worked race has no empty line: index 1 is 12's first
    // passing.
    race.list[1].Record->PassTime = std::numeric_limits<double>::quiet_NaN(); // rider 12, lap 1
    race.list[5].Record->PassTime = At(-5000);                                // rider 7, lap 2: before the start
    race.list[3].Record.reset();                                              // rider 5, no record
    // Rider 3's lap 2 ends at the same instant as his lap 1, a lap of zero time.
    race.list[8].Record->PassTime = race.list[2].Record->PassTime;            // rider 3, a lap of no time
    const TResultSheet sheet =
        MakeResultSheet(race.grid, race.list, kStart, 1000, TEntryList(), QString(), QDate(), kDutch);
    const TSheetRow& seven = sheet.Overall.Ranked[0];
    // The total needs lap 2's end, which lies before the start.
    EXPECT_FALSE(seven.TotalTime.has_value());
    ASSERT_TRUE(seven.FastestLap.has_value()); // lap 1 still counts
    EXPECT_EQ(seven.FastestLapNo, 1);
    const TSheetRow& twelve = sheet.Overall.Ranked[1];
    EXPECT_FALSE(twelve.TimeBehind.has_value()); // the winner has no time to be behind
    // The NaN ends 12's lap 1 and starts his lap 2.
    EXPECT_FALSE(twelve.FastestLap.has_value()); // both laps touch the NaN
    const TSheetRow& three = sheet.Overall.Ranked[2];
    EXPECT_EQ(three.FastestLapNo, 1);
    // The zero lap is passed over, leaving lap 1's 70 s.
    EXPECT_EQ(SheetDurationText(*three.FastestLap, kDutch), QStringLiteral("1:10.000"));
    // Rider 5's only entry lost its record, so he has no time at all.
    EXPECT_FALSE(sheet.Overall.NotRanked[0].TotalTime.has_value());
    const QString csv = QString::fromUtf8(ResultSheetCsv(sheet));
    // 7's row: no total, no gap and no speed, but lap 1's 1:00,000 as the fastest.
    EXPECT_TRUE(csv.contains(QStringLiteral("\r\n1;;7;;;;2;;;1:00,000;1;;\r\n"))) << csv.toStdString();
}

TEST(SheetDuration, HoursAreKeptOnTheSheet) {
    // One millisecond as a fraction of a day, the unit of TDateTime.
    const double ms = 1.0 / 86400000.0;
    struct {
        TDateTime duration;
        const char* text;
    } cases[] = {
        {0, "0:00.000"},
        {72500 * ms, "1:12.500"},
        {(3600000 - 1) * ms, "59:59.999"},
        {3600000 * ms, "1:00:00.000"},
        {(25 * 3600000.0 + 3 * 60000 + 4005) * ms, "25:03:04.005"},
        {(72499.6) * ms, "1:12.500"},
        {-ms, ""},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SheetDurationText(c.duration, kDutch).toStdString(), c.text);
    // Below an hour the sheet and the status strip say the same.
    for (int s = 0; s < 3600; s += 7)
        ASSERT_EQ(SheetDurationText(s * 1000.37 * ms, kDutch), FormatLapTime(s * 1000.37 * ms, kDutch));
    // The third argument sets the decimal separator the CSV uses.
    EXPECT_EQ(SheetDurationText(3600000 * ms, kDutch, u','), QStringLiteral("1:00:00,000"));
}

TEST(SheetSpeed, AnEnduranceRaceKeepsItsDays) {
    // 1,000 laps of 1,100 m in 25 hours: the speed over the whole time, not over the last hour.
    QStringList lines;
    std::vector<double> seconds;
    double t = 0;
    for (int lap = 1; lap <= 1000; ++lap) {
        // Each lap is 90 s except lap 500 at 80 s, so lap 1000 ends at 999 × 90 + 80 = 89990 s.
        t += lap == 500 ? 80.0 : 90.0;
        lines << QStringLiteral("1");
        seconds.push_back(t);
    }
    // The flag falls 10 s later, and the finishing lap ends at 90080 s, which is 25:01:20.
    lines << QStringLiteral("VLAG") << QStringLiteral("1");
    seconds.push_back(t + 10.0);
    seconds.push_back(t + 90.0);
    // Without rfMustHaveFinished, unlike the worked race.
    const TStringGrid grid = Chart(lines, Options(rfDetermineResult | rfShowLaps, 50, 0));
    const TResultSheet sheet =
        MakeResultSheet(grid, TimeList(lines, seconds), kStart, 1100, TEntryList(), QString(), QDate(), kDutch);
    ASSERT_EQ(sheet.Overall.Ranked.size(), 1u);
    const TSheetRow& row = sheet.Overall.Ranked[0];
    EXPECT_EQ(row.Laps, 1001);
    EXPECT_EQ(SheetDurationText(*row.TotalTime, kDutch), QStringLiteral("25:01:20.000"));
    // 1001 x 1100 m in 90080 s is 44.005 km/h.
    EXPECT_TRUE(QString::fromUtf8(ResultSheetCsv(sheet))
                    .endsWith(QStringLiteral("\r\n1;;1;;;;1001;25:01:20,000;;1:20,000;500;44,00;\r\n")));
}

// ---- Random races ----

struct TRandomRace {
    QStringList lines;
    TTimeList list;
    std::vector<QString> riders;
};

// Riders of different pace, late starters and drop-outs, a flag near the end (or none), the operator's slips
// (a letter typed in the other case, a line confirmed twice, an empty line) and now and then a passing that was
// not timed.
TRandomRace RandomRace(std::mt19937& random) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto chance = [&](int percent) { return pick(1, 100) <= percent; };
    TRandomRace race;
    // Between 1 and 30 riders.
    const int riderCount = pick(1, 30);
    for (int i = 0; i < riderCount; ++i)
        race.riders.push_back(QString::number(i + 1) + (chance(15) ? QStringLiteral("a") : QString()));
    struct TPassing {
        double time;
        int rider;
    };
    std::vector<TPassing> passings;
    const int laps = pick(1, 12);
    for (int i = 0; i < riderCount; ++i) {
        const double lapTime = pick(60, 90);
        // About 15% start one to three of their laps late; the rest start within 5 s.
        double t = chance(15) ? pick(1, 3) * lapTime : pick(0, 5);
        // About 15% drop out after 0 to all laps; the rest ride all laps or one more.
        const int ridden = chance(15) ? pick(0, laps) : laps + pick(0, 1);
        for (int k = 0; k < ridden; ++k) {
            // Each lap varies by up to ±3 s, so riders' passings interleave.
            t += lapTime + pick(-3000, 3000) / 1000.0;
            passings.push_back({t, i});
        }
    }
    // Sorting by time turns the riders' separate passings into one stream, as the operator types
    // them.
    std::sort(passings.begin(), passings.end(), [](const TPassing& a, const TPassing& b) { return a.time < b.time; });
    std::vector<double> seconds;
    // In 85% of races a flag falls 60 to 95% of the way through the passings; -1 matches no index,
    // so there is no flag.
    const int flagAt = chance(85) ? static_cast<int>(passings.size()) * pick(60, 95) / 100 : -1;
    for (int i = 0; i < static_cast<int>(passings.size()); ++i) {
        const double t = passings[static_cast<size_t>(i)].time;
        if (i == flagAt) {
            race.lines << QStringLiteral("VLAG");
            // The flag is timed 0.5 s before the passing it precedes, so the time list stays in
            // order.
            seconds.push_back(t - 0.5);
        }
        QString name = race.riders[static_cast<size_t>(passings[static_cast<size_t>(i)].rider)];
        if (chance(10))
            name = name.toUpper();
        race.lines << name;
        seconds.push_back(t);
        // About 2% of passings are followed 0.2 s later by either an empty line or the same line
        // again.
        if (chance(2)) {
            race.lines << (chance(50) ? QString() : name);
            seconds.push_back(t + 0.2);
        }
    }
    // The list is built from all the lines before any entries are dropped, so LineIndex and LapNo
    // still describe the full race.
    race.list = TimeList(race.lines, seconds);
    // About 3% of entries leave the time list only, making untimed passings the chart still has.
    // The loop walks backward so an erase never moves the entries still to be visited.
    for (size_t k = race.list.size(); k-- > 0;)
        if (chance(3))
            race.list.erase(race.list.begin() + static_cast<std::ptrdiff_t>(k));
    return race;
}

// The highest lap column holding the rider, and the row in it: a literal scan.
std::pair<int, int> HighestLap(const TStringGrid& grid, int lastLap, const QString& rider) {
    // Within each column the riders fill rows from 1 down to the first empty cell, so the scan
    // stops there. {0, 0} means the rider is in no lap column.
    for (int c = lastLap; c >= 1; --c)
        for (int r = 1; r < grid.RowCount() && !grid.Cell(c, r).isEmpty(); ++r)
            if (Oracle::SameRider(grid.Cell(c, r), rider))
                return {c, r};
    return {0, 0};
}

// The lap time of cell (c, r) by the literal scan of the time list, as the readout takes it.
std::optional<TDateTime> PlainLapTime(const TTimeList& list, const QString& s, int c) {
    // The entries of rider s are counted in list order. The (c−1)th is where lap c starts and the
    // cth is where it ends; for lap 1, p stays −1 and the lap runs from kStart.
    qint64 p = -1, k = -1, count = 0;
    // The scan stops once the end entry is found.
    for (qint64 i = 0; i < static_cast<qint64>(list.size()) && k < 0; ++i) {
        if (!SameStartNumber(list[static_cast<size_t>(i)].Text, s))
            continue;
        ++count;
        if (count == c - 1)
            p = i;
        if (count == c)
            k = i;
    }
    // A lap needs a record at both ends, except lap 1, whose start is kStart.
    if (!OracleTiming::HasRecord(list, k) || (p >= 0 && !OracleTiming::HasRecord(list, p)))
        return std::nullopt;
    return OracleTiming::GetPassTime(list, k) - (p >= 0 ? OracleTiming::GetPassTime(list, p) : kStart);
}

// Everything the sheet must agree with; an empty text when it does.
std::string Disagreement(const TStringGrid& grid, const TTimeList& list, const TResultSheet& sheet) {
    const int u = Oracle::FindColumn(grid, Oracle::kUitslag);
    const int ronden = Oracle::FindColumn(grid, Oracle::kRonden);
    // Lap columns run up to the column before the result column, or to the last column when there
    // is no result.
    const int lastLap = u > 0 ? u - 1 : grid.ColCount() - 1;
    // Ranked: the result column, in its order, with its laps.
    int r = 1;
    for (const TSheetRow& row : sheet.Overall.Ranked) {
        // A ranked row must be in the result column at its own position, so a sheet with ranked
        // rows fails when the chart has no result.
        if (u == 0 || r >= grid.RowCount() || grid.Cell(u, r) != row.StartNumber || row.Position != r)
            return "ranked row " + std::to_string(r) + " is " + row.StartNumber.toStdString();
        if (ronden > 0 && grid.Cell(ronden, r) != QString::number(row.Laps))
            return "laps of ranked row " + std::to_string(r);
        // Laps on the sheet must equal the highest lap column holding the rider.
        if (HighestLap(grid, lastLap, row.StartNumber).first != row.Laps)
            return "laps of ranked row " + std::to_string(r) + " against the chart";
        ++r;
    }
    // Every entry of the result column must be on the sheet.
    if (u > 0 && r < grid.RowCount() && !grid.Cell(u, r).isEmpty())
        return "the result column goes on after the sheet's last ranked rider";
    // Not ranked: every other rider on the chart, most laps first, then in the order they completed that lap.
    QStringList others;
    // Every rider in a lap column who is missing from the result column, each counted once under
    // SameRider.
    for (int c = 1; c <= lastLap; ++c)
        for (int row = 1; row < grid.RowCount() && !grid.Cell(c, row).isEmpty(); ++row) {
            const QString& s = grid.Cell(c, row);
            const bool ranked = u > 0 && Oracle::IsInResultColumn(grid, s, u);
            if (!ranked &&
                std::none_of(others.cbegin(), others.cend(), [&](const QString& o) { return Oracle::SameRider(o, s); }))
                others << s;
        }
    if (static_cast<qsizetype>(sheet.Overall.NotRanked.size()) != others.size())
        return "not ranked: " + std::to_string(sheet.Overall.NotRanked.size()) + " riders, the chart has " +
               std::to_string(others.size());
    // The first row is compared against the largest column, so it always passes.
    std::pair<int, int> previous{std::numeric_limits<int>::max(), 0};
    for (const TSheetRow& row : sheet.Overall.NotRanked) {
        const auto at = HighestLap(grid, lastLap, row.StartNumber);
        if (at.first != row.Laps || row.Position != 0 || grid.Cell(at.first, at.second) != row.StartNumber)
            return "not ranked " + row.StartNumber.toStdString();
        // Laps must never rise down the list. Within one lap column, rows must not go back up, so
        // the order of finishing that lap is kept.
        if (at.first > previous.first || (at.first == previous.first && at.second < previous.second))
            return "order of the riders without a result at " + row.StartNumber.toStdString();
        previous = at;
    }
    // Fastest laps: the least positive lap time of the rider's lap cells, by the literal scan.
    for (const auto* rows : {&sheet.Overall.Ranked, &sheet.Overall.NotRanked})
        for (const TSheetRow& row : *rows) {
            std::optional<TDateTime> best;
            // Only laps 1 to row.Laps are searched; HighestLap has already shown the rider is in
            // no higher column.
            for (int c = 1; c <= row.Laps; ++c)
                for (int cr = 1; cr < grid.RowCount() && !grid.Cell(c, cr).isEmpty(); ++cr)
                    if (Oracle::SameRider(grid.Cell(c, cr), row.StartNumber))
                        if (const auto x = PlainLapTime(list, grid.Cell(c, cr), c);
                            x && *x > 0 && (!best || *x < *best))
                            best = x;
            // Both must be empty, or both equal: an untimed rider must have no fastest lap.
            if (best != row.FastestLap)
                return "fastest lap of " + row.StartNumber.toStdString();
        }
    return {};
}

TEST(ResultSheet, OrderAndLapsAreTheChartsOnRandomRaces) {
    std::mt19937 random(20240611);
    // The flag set cycles each round; the percentage changes every five rounds, and the extra laps
    // are drawn from −2 to 3.
    const qint32 flagSets[] = {rfMustHaveFinished | rfDetermineResult | rfShowLaps,
                               rfDetermineResult | rfShowLaps | rfMarkFinished,
                               rfMustHaveFinished | rfDetermineResult | rfWinnerNotFirstFlagged, rfDetermineResult, 0};
    const qint32 percents[] = {0, 50, 77, 100};
    int ranked = 0, notRanked = 0;
    for (int round = 0; round < 600; ++round) {
        const TRandomRace race = RandomRace(random);
        const TSettingsRec options =
            Options(flagSets[round % 5], percents[(round / 5) % 4], std::uniform_int_distribution<int>(-2, 3)(random));
        const TStringGrid grid = Chart(race.lines, options);
        const TResultSheet sheet = MakeResultSheet(grid, race.list, kStart, 1100, TEntryList(), {}, {}, kDutch);
        const std::string diff = Disagreement(grid, race.list, sheet);
        ASSERT_TRUE(diff.empty()) << "round " << round << ": " << diff
                                  << "\n  lines: " << race.lines.join(QStringLiteral(", ")).toStdString();
        ranked += static_cast<int>(sheet.Overall.Ranked.size());
        notRanked += static_cast<int>(sheet.Overall.NotRanked.size());
    }
    // Both kinds of rows were really exercised.
    EXPECT_GT(ranked, 1000);
    EXPECT_GT(notRanked, 300);
}

TEST(ResultSheet, ClassTablesSplitTheOverallOrder) {
    std::mt19937 random(77);
    for (int round = 0; round < 100; ++round) {
        const TRandomRace race = RandomRace(random);
        QString csv = QStringLiteral("Nr;Naam;Klasse\n");
        for (const QString& rider : race.riders)
            if (std::uniform_int_distribution<int>(0, 9)(random) > 0)
                csv += rider + QStringLiteral(";Rijder ") + rider + QStringLiteral(";MX") +
                       QString::number(std::uniform_int_distribution<int>(1, 3)(random)) + u'\n';
        const TEntryListImport imported = ImportEntryList(csv.toUtf8());
        // A list that does not import is skipped, not counted as a failure.
        if (!imported.List)
            continue;
        const TStringGrid grid = Chart(race.lines, Options(rfMustHaveFinished | rfDetermineResult | rfShowLaps, 50, 0));
        const TResultSheet sheet = MakeResultSheet(grid, race.list, kStart, 1100, *imported.List, {}, {}, kDutch);
        ASSERT_TRUE(sheet.ByClass);
        std::vector<int> positions;
        qsizetype riders = 0;
        QSet<QString> titles;
        for (const TSheetTable& table : sheet.Classes) {
            EXPECT_FALSE(titles.contains(table.Title));
            titles.insert(table.Title);
            for (size_t k = 0; k < table.Ranked.size(); ++k) {
                const TSheetRow& row = table.Ranked[k];
                EXPECT_EQ(row.ClassPosition, static_cast<int>(k) + 1);
                // A rider with no class is listed under kNoClassTitle.
                EXPECT_EQ(row.Class.isEmpty() ? kNoClassTitle : row.Class, table.Title);
                if (k > 0) {
                    // Within a class, overall places keep their order.
                    EXPECT_GT(row.Position, table.Ranked[k - 1].Position);
                }
                positions.push_back(row.Position);
            }
            riders += table.RiderCount();
        }
        std::sort(positions.begin(), positions.end());
        std::vector<int> all;
        for (const TSheetRow& row : sheet.Overall.Ranked)
            all.push_back(row.Position);
        // Together the class tables hold exactly the overall places, no more and no fewer.
        EXPECT_EQ(positions, all);
        // Each rider, ranked or not, is in one class table.
        EXPECT_EQ(riders, sheet.Overall.RiderCount());
    }
}

// ---- HTML ----

struct THtmlCount {
    QString error;
    int riderRows = 0;
    int tables = 0;
    // Header texts are taken from the first table only.
    QStringList headers;    // of the first table
    QStringList firstCells; // of the first rider row
    QString title;
    bool cellsMatchHeaders = true;
};

// Reads the page as XML: it must be well-formed, and every rider row must have a cell under every header.
THtmlCount ReadHtml(const QByteArray& html) {
    THtmlCount count;
    QXmlStreamReader xml(html);
    // The stack of open elements, used to tell a th inside thead from any other.
    QStringList path;
    int headersInTable = 0;
    int cellsInRow = 0;
    bool riderRow = false;
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            path << name;
            // Text restarts at every opening tag, so a cell's text is what follows its last child
            // tag.
            text.clear();
            if (name == QStringLiteral("table")) {
                ++count.tables;
                headersInTable = 0;
            } else if (name == QStringLiteral("tr")) {
                // Only rows with class "rider" count as rider rows, so header and section rows are
                // left out of the cell check.
                riderRow = xml.attributes().value(QStringLiteral("class")) == QStringLiteral("rider");
                cellsInRow = 0;
                count.riderRows += riderRow ? 1 : 0;
            }
        } else if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isEndElement()) {
            const QString name = path.takeLast();
            if (name == QStringLiteral("th") && path.contains(QStringLiteral("thead"))) {
                ++headersInTable;
                if (count.tables == 1)
                    count.headers << text;
            } else if (name == QStringLiteral("td") && riderRow) {
                ++cellsInRow;
                if (count.riderRows == 1)
                    count.firstCells << text;
            } else if (name == QStringLiteral("tr") && riderRow && cellsInRow != headersInTable) {
                count.cellsMatchHeaders = false;
            } else if (name == QStringLiteral("title")) {
                count.title = text;
            }
        }
    }
    if (xml.hasError())
        count.error = xml.errorString() + QStringLiteral(" at line %1").arg(xml.lineNumber());
    return count;
}

TEST(ResultSheetHtml, WellFormedWithOneRowPerRider) {
    const TWorkedRace race;
    for (const bool byClass : {false, true}) {
        SCOPED_TRACE(byClass ? "per class" : "one table");
        TEntryList entries =
            Entries(byClass ? kWorkedEntries : QStringLiteral("Nr;Naam;Club\n3;<script>x</script>;A&B\n"));
        const TResultSheet sheet = MakeResultSheet(race.grid, race.list, kStart, 1000, entries,
                                                   QStringLiteral("R&D <heat>.txt"), QDate(), kDutch);
        const QByteArray html = ResultSheetHtml(sheet, kDutch);
        const THtmlCount count = ReadHtml(html);
        ASSERT_TRUE(count.error.isEmpty()) << count.error.toStdString();
        // Five riders in both layouts: 7, 12, 3 and 9 ranked, and 5 without a place.
        EXPECT_EQ(count.riderRows, 5);
        EXPECT_EQ(count.tables, byClass ? 3 : 1);
        EXPECT_TRUE(count.cellsMatchHeaders);
        EXPECT_EQ(count.title, QStringLiteral("Uitslag R&D <heat>"));
        // Nothing from outside reaches the page as markup.
        EXPECT_FALSE(html.contains("<script>"));
        EXPECT_FALSE(html.contains("<b>"));
        // Self-contained: nothing is fetched from elsewhere.
        EXPECT_FALSE(html.contains("src=") || html.contains("href=") || html.contains("@import"));
        // A print rule for A4 pages.
        EXPECT_TRUE(html.contains("@page") && html.contains("A4"));
        if (byClass) {
            EXPECT_EQ(count.headers,
                      (QStringList{"Pos", "Pos. alg.", "Nr", "Naam", "Club", "Ronden", "Totaaltijd", "Achterstand",
                                   "Snelste ronde", "In ronde", "Gem. snelheid", "Status"}));
            // In a class table the first column is the place in the class and the second the
            // overall place.
            EXPECT_EQ(count.firstCells.mid(0, 4),
                      (QStringList{"1", "1", "7", QStringLiteral("Andr\u00e9 Dupr\u00e9")}));
        } else {
            // The flat table's headers are the sheet's columns with times
            // (ResultSheetColumns(true)) plus Status.
            EXPECT_EQ(count.headers, ResultSheetColumns(true) << QStringLiteral("Status"));
            // One decimal comma throughout, as in the CSV.
            EXPECT_EQ(count.firstCells, (QStringList{"1", "7", "", "", "", "2", "1:58,500", "", "0:58,500", "2",
                                                     QStringLiteral("60,76 km/u"), ""}));
            EXPECT_TRUE(QString::fromUtf8(html).contains(QStringLiteral("&lt;script&gt;x&lt;/script&gt;")));
            // The section text for riders without a place appears, since rider 5 is one.
            EXPECT_TRUE(html.contains(QByteArray("Niet geklasseerd")));
        }
    }
}

TEST(ResultSheetHtml, HoldsEveryRiderOfARandomRace) {
    std::mt19937 random(5);
    for (int round = 0; round < 50; ++round) {
        const TRandomRace race = RandomRace(random);
        // Unlike the other random test, the oracle adds one extra lap here.
        const TStringGrid grid = Chart(race.lines, Options(rfMustHaveFinished | rfDetermineResult | rfShowLaps, 50, 1));
        const TResultSheet sheet = MakeResultSheet(grid, race.list, kStart, 1100, TEntryList(), {}, {}, kDutch);
        const THtmlCount count = ReadHtml(ResultSheetHtml(sheet, kDutch));
        ASSERT_TRUE(count.error.isEmpty()) << count.error.toStdString();
        EXPECT_EQ(count.riderRows, sheet.Overall.RiderCount());
        EXPECT_TRUE(count.cellsMatchHeaders);
        // The CSV: a header and one line per rider.
        const QStringList csvLines = QString::fromUtf8(ResultSheetCsv(sheet)).split(QStringLiteral("\r\n"));
        // Header plus one line per rider, and one more for the empty text after the final line
        // break.
        EXPECT_EQ(csvLines.size(), sheet.Overall.RiderCount() + 2); // and the empty text after the last break
    }
}

} // namespace
