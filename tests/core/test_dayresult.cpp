// The day result: points over the motos of a class and the tie-breaks, worked out by hand; the classification a
// chart gives; penalties before points.
#include "day/DayResult.h"

#include "chart/LapChart.h"
#include "chart/Results.h"
#include "day/Classification.h"
#include "day/DayFile.h"
#include "day/DayRaces.h"
#include "day/DaySheet.h"
#include "files/RaceFiles.h"
#include "files/Settings.h"
#include "model/EntryList.h"
#include "model/PassingList.h"
#include "model/RaceStatus.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestFiles.h"

namespace {} // namespace

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {
// A moto in finishing order. "12" is classified, "12:dsq" disqualified, "12:dnf" out, "12:nc" flagged but not
// ranked, "12:+2" classified with two places penalty.
TRaceClassification Moto(const QStringList& riders) {
    // Riders are pushed in list order, and the tests read that order as the finishing order. Every
    // rider gets the same lap count of 1, so nothing built here ranks by laps.
    TRaceClassification moto;
    for (const QString& rider : riders) {
        const QStringList parts = rider.split(u':');
        TClassifiedRider classified{parts[0], {}, 1, TRiderStatus::Classified, 0};
        // A plain number has no second part; value(1) then gives an empty string, which matches no
        // mark and leaves the rider classified with no penalty.
        const QString mark = parts.value(1);
        if (mark == u"dsq")
            classified.Status = TRiderStatus::Disqualified;
        else if (mark == u"dnf")
            classified.Status = TRiderStatus::DidNotFinish;
        else if (mark == u"nc")
            classified.Status = TRiderStatus::NotClassified;
        else if (mark.startsWith(u'+'))
            classified.PenaltyPlaces = mark.mid(1).toInt();
        // The mark only changes status or penalty; the rider stays where the list put him, and the
        // placing code applied later does any moving.
        moto.Riders.push_back(classified);
    }
    return moto;
}

// The preset name must be one DayRulesPreset knows, because the optional is dereferenced without a
// check; the names used here are "internationaal", "club" and "laagste-som".
TDayRules Rules(const QString& preset, TTieBreakOrder tieBreaks) {
    TDayRules rules = *DayRulesPreset(preset);
    // The case's own tie-break order replaces the preset's tie-breaks as a whole.
    rules.TieBreaks = std::move(tieBreaks);
    return rules;
}

// A hand-made table in which position n earns points[n-1]; atLeast is the floor that
// OwnTableGivesAtLeastItsMinimumInsideAndBeyondTheList checks, both for list entries below it and
// for places past the list's end.
TDayRules OwnTable(std::vector<int> points, TTieBreakOrder tieBreaks, int atLeast = 0) {
    TPointsTable table;
    table.Points = std::move(points);
    table.AtLeast = atLeast;
    // Brace-initialises TDayRules from the table and the tie-breaks, in member order.
    return {table, std::move(tieBreaks)};
}

// Writes one moto cell as position, then status text, then the points in brackets. For a penalised
// sixth place this gives "6 2 pl. straf (15)". When lowest wins, the points are left out, since
// the position sum is the score itself.
QString CellText(const TMotoCell& cell, bool lowestWins) {
    QStringList parts;
    // A rider without a position, such as a disqualified rider or one who did not start, shows
    // only the status, as in "DSQ (0)".
    if (cell.Position)
        parts << QString::number(*cell.Position);
    if (const QString status = MotoCellStatusText(cell); !status.isEmpty())
        parts << status;
    return parts.join(u' ') + (lowestWins ? QString() : QStringLiteral(" (%1)").arg(cell.Points));
}

// A rider's line on the day sheet: "position number total [moto cells] reason".
QString Line(const TDayRider& rider, bool lowestWins) {
    // Example: position 1, number 2, total 47, with cells "2 (22)" and "1 (25)", gives "1 2 47 [2
    // (22) | 1 (25)]".
    QStringList cells;
    for (const TMotoCell& cell : rider.Motos)
        cells << CellText(cell, lowestWins);
    QString line = QStringLiteral("%1 %2 %3 [%4]")
                       .arg(rider.Position)
                       .arg(rider.StartNumber)
                       .arg(rider.Total)
                       .arg(cells.join(QStringLiteral(" | ")));
    // A tie reason is added after a single space, and only when the result gave one.
    return rider.TieReason.isEmpty() ? line : line + u' ' + rider.TieReason;
}

// One hand-worked day: its rules, each moto as a list for Moto(), and the expected Line() strings
// in day order.
struct TDayCase {
    const char* name;
    TDayRules rules;
    std::vector<QStringList> motos;
    QStringList expected;
};

// Trace of the first case: riders 1 and 2 both score 25 + 22 = 47. Last moto decides, and rider 2
// won moto 2, so rider 2 is first and both lines name the reason. In the best-result case, A and C
// each have a win and stay tied. They share position 1, B then takes position 3, and the shared
// place skips one. With position sums, C missed moto 2, which had two riders, so C scores 3 + 3 =
// 6.
const std::vector<TDayCase> kDays = {
    {"international, tie settled by the last moto",
     Rules("internationaal", {TTieBreak::LastMoto}),
     {{"1", "2", "3"}, {"2", "1", "3"}},
     {"1 2 47 [2 (22) | 1 (25)] gelijk: laatste manche beslist",
      "2 1 47 [1 (25) | 2 (22)] gelijk: laatste manche beslist", "3 3 40 [3 (20) | 3 (20)]"}},
    {"wins first, then the last moto",
     OwnTable({3, 2, 1}, {TTieBreak::MostWins, TTieBreak::LastMoto}),
     {{"A", "B", "C"}, {"C", "B", "A"}},
     {"1 C 4 [3 (1) | 1 (3)] gelijk: laatste manche beslist", "2 A 4 [1 (3) | 3 (1)] gelijk: laatste manche beslist",
      "3 B 4 [2 (2) | 2 (2)] gelijk: meeste overwinningen beslist"}},
    {"the best single result",
     OwnTable({5, 3, 1}, {TTieBreak::BestResult}),
     {{"A", "B", "C"}, {"C", "B", "A"}},
     {"1 A 6 [1 (5) | 3 (1)] gelijk", "1 C 6 [3 (1) | 1 (5)] gelijk",
      "3 B 6 [2 (3) | 2 (3)] gelijk: beste uitslag beslist"}},
    {"the fewest points lost in the worst moto",
     OwnTable({5, 3, 1}, {TTieBreak::FewestPointsLost}),
     {{"A", "B", "C"}, {"C", "B", "A"}},
     {"1 B 6 [2 (3) | 2 (3)] gelijk: minste puntverlies beslist",
      "2 A 6 [1 (5) | 3 (1)] gelijk: minste puntverlies beslist", "2 C 6 [3 (1) | 1 (5)] gelijk"}},
    {"a rider with one moto and a disqualified rider",
     Rules("internationaal", {TTieBreak::LastMoto}),
     {{"1", "2:dsq", "3"}, {"2", "1", "4"}},
     {"1 1 47 [1 (25) | 2 (22)]", "2 2 25 [DSQ (0) | 1 (25)]", "3 3 22 [2 (22) | niet gestart (0)]",
      "4 4 20 [niet gestart (0) | 3 (20)]"}},
    {"a penalty moves the rider across a points step",
     Rules("internationaal", {TTieBreak::LastMoto}),
     {{"1", "2", "3", "4:+2", "5", "6", "7"}},
     {"1 1 25 [1 (25)]", "2 2 22 [2 (22)]", "3 3 20 [3 (20)]", "4 5 18 [4 (18)]", "5 6 16 [5 (16)]",
      "6 4 15 [6 2 pl. straf (15)]", "7 7 14 [7 (14)]"}},
    {"club: 50 down, finishers score, the out rider does not",
     Rules("club", {TTieBreak::LastMoto, TTieBreak::BestResult}),
     {{"1", "2", "3:nc", "4:dnf"}},
     {"1 1 50 [1 (50)]", "2 2 49 [2 (49)]", "3 3 48 [3 niet geklasseerd (48)]", "4 4 0 [uitgevallen (0)]"}},
    {"lowest sum of positions: the fewest points lost is the best worst moto",
     Rules("laagste-som", {TTieBreak::FewestPointsLost}),
     {{"A", "B", "C"}, {"C", "B", "A"}},
     {"1 B 4 [2 | 2] gelijk: minste puntverlies beslist", "2 A 4 [1 | 3] gelijk: minste puntverlies beslist",
      "2 C 4 [3 | 1] gelijk"}},
    {"international: only the ranked score, the flagged unranked rider does not",
     Rules("internationaal", {TTieBreak::LastMoto}),
     {{"1", "2:nc", "3:dnf"}},
     {"1 1 25 [1 (25)]", "2 2 0 [niet geklasseerd (0)] gelijk", "2 3 0 [uitgevallen (0)] gelijk"}},
    {"lowest sum of positions, a missed moto counts one more than its riders",
     Rules("laagste-som", {TTieBreak::LastMoto}),
     {{"A", "B", "C"}, {"B", "A"}},
     {"1 B 3 [2 | 1] gelijk: laatste manche beslist", "2 A 3 [1 | 2] gelijk: laatste manche beslist",
      "3 C 6 [3 | niet gestart]"}},
};

// Each day goes through ComputeClassDayResult with the class name, its motos in order and its
// rules.
TEST(DayResult, SmallDaysWorkedOutByHand) {
    for (const TDayCase& day : kDays) {
        std::vector<TRaceClassification> motos;
        for (const QStringList& moto : day.motos)
            motos.push_back(Moto(moto));
        const TClassDayResult result = ComputeClassDayResult(QStringLiteral("MX2"), motos, day.rules);
        QStringList lines;
        for (const TDayRider& rider : result.Riders)
            lines << Line(rider, result.LowestWins);
        EXPECT_EQ(lines, day.expected) << day.name;
        // There must be one moto name per moto passed in, also for motos that some riders missed.
        EXPECT_EQ(result.MotoNames.size(), static_cast<qsizetype>(day.motos.size())) << day.name;
    }
}

TEST(DayResult, OwnTableGivesAtLeastItsMinimumInsideAndBeyondTheList) {
    {
        // With a floor of 2, the listed 0 for third place is raised to 2, and fourth place, past
        // the three-entry list, also gets 2.
        const TDayRules rules = OwnTable({10, 8, 0}, {TTieBreak::LastMoto}, 2);
        const TClassDayResult result = ComputeClassDayResult({}, {Moto({"1", "2", "3", "4"})}, rules);
        std::vector<int> totals;
        for (const TDayRider& rider : result.Riders)
            totals.push_back(rider.Total);
        EXPECT_EQ(totals, (std::vector<int>{10, 8, 2, 2}));
    }
    const TDayRules rules = OwnTable({10, 8, 6}, {TTieBreak::LastMoto}, 2);
    // Places 4 and 5 lie past the list and get the floor, but the rider who did not finish scores
    // 0, so the floor reaches classified places only.
    const TClassDayResult result = ComputeClassDayResult({}, {Moto({"1", "2", "3", "4", "5", "6:dnf"})}, rules);
    std::vector<int> totals;
    for (const TDayRider& rider : result.Riders)
        totals.push_back(rider.Total);
    EXPECT_EQ(totals, (std::vector<int>{10, 8, 6, 2, 2, 0}));
}

TEST(DayResult, InternationalTableAndPresets) {
    // The international table has 20 entries: 25 for a win down to 1 for twentieth, 0 beyond that
    // or without a position.
    const TPointsTable international = InternationalPoints();
    ASSERT_EQ(international.Points.size(), 20u);
    EXPECT_EQ(MotoPoints(international, 1, 40), 25);
    EXPECT_EQ(MotoPoints(international, 5, 40), 16);
    EXPECT_EQ(MotoPoints(international, 6, 40), 15);
    EXPECT_EQ(MotoPoints(international, 20, 40), 1);
    EXPECT_EQ(MotoPoints(international, 21, 40), 0);
    EXPECT_EQ(MotoPoints(international, std::nullopt, 40), 0);
    // Position sums score the position itself. A rider without a position gets one more than the
    // second argument, here 40 + 1 = 41.
    EXPECT_EQ(MotoPoints(PositionSumPoints(), 7, 40), 7);
    EXPECT_EQ(MotoPoints(PositionSumPoints(), std::nullopt, 40), 41);
    // Every listed preset name must resolve, and an unknown name gives nullopt.
    for (const QString& name : DayRulesPresetNames())
        EXPECT_TRUE(DayRulesPreset(name).has_value()) << name.toStdString();
    EXPECT_FALSE(DayRulesPreset(QStringLiteral("fim")).has_value());
    // The club table gives 50 for a win and one less per place, yet place 60 of 70 still scores 1.
    EXPECT_EQ(MotoPoints(DayRulesPreset(QStringLiteral("club"))->Table, 60, 70), 1);
}

struct TPenaltyCase {
    QStringList riders;
    QStringList expected; // by position
};

TEST(DayResult, PenaltiesMoveRidersBackBeforePoints) {
    // Traces: "A:+5" among three riders can only go to last place. Two riders with +1 each both
    // drop one place and keep their order, giving C, A, B. The disqualified B is left out, and C
    // with +1 swaps with D.
    const std::vector<TPenaltyCase> cases = {
        {{"A", "B:+1", "C"}, {"A", "C", "B"}},           {{"A:+5", "B", "C"}, {"B", "C", "A"}},
        {{"A:+1", "B:+1", "C"}, {"C", "A", "B"}},        {{"A", "B:dsq", "C:+1", "D"}, {"A", "D", "C"}},
        {{"A:+2", "B", "C", "D"}, {"B", "C", "A", "D"}},
    };
    for (const TPenaltyCase& penalty : cases) {
        const TRaceClassification moto = Moto(penalty.riders);
        QStringList order;
        // PlaceRiders yields ranked riders only, each with an Index back into moto.Riders. The
        // position check makes them run 1, 2, 3 without gaps.
        for (const TPlacedRider& placed : PlaceRiders(moto, false)) {
            EXPECT_EQ(placed.Position, order.size() + 1);
            order << moto.Riders[static_cast<size_t>(placed.Index)].StartNumber;
        }
        EXPECT_EQ(order, penalty.expected) << penalty.riders.join(u' ').toStdString();
    }
}

struct TTimePenaltyCase {
    const char* name;
    QStringList riders;    // finishing order as "NR/LAPS/SECONDS" ("-" for no time), "NR/LAPS/-/dnf" out
    QStringList decisions; // "NR:MS" a time penalty, "NR:dsq"
    QStringList expected;  // "NR" in order, "NR+" where the penalty was applied, "NR?" kept without a time
};

// Trace of the first case: rider 1 becomes 600 + 10 = 610 s, passes 604 and 608 but not 620, and
// rider 5 with four laps stays last. In the two-penalty case, 1 becomes 602.5 and 2 becomes 601.5,
// giving 2, 3, 1, 4.
TEST(Classification, TimePenaltiesMoveRidersWhereTheRaceHasTimes) {
    const std::vector<TTimePenaltyCase> cases = {
        {"ten seconds pass two riders within their lap count",
         {"1/5/600", "2/5/604", "3/5/608", "4/5/620", "5/4/590"},
         {"1:10000"},
         {"2", "3", "1+", "4", "5"}},
        {"the penalty does not take a rider below those with fewer laps",
         {"1/5/600", "2/5/604", "3/4/590"},
         {"1:60000"},
         {"2", "1+", "3"}},
        {"equal times keep the finishing order", {"1/3/100", "2/3/102"}, {"1:2000"}, {"1+", "2"}},
        {"a rider of the lap count without a time: nobody moves",
         {"1/5/600", "2/5/-", "3/5/608"},
         {"1:10000"},
         {"1?", "2", "3"}},
        {"a penalty in another lap count leaves this one alone",
         {"1/5/600", "2/5/-", "3/4/500", "4/4/505"},
         {"3:10000"},
         {"1", "2", "4", "3+"}},
        {"riders out of the race and disqualified riders are not moved",
         {"1/5/600", "2/5/601", "3/4/-/dnf"},
         {"3:10000", "2:dsq"},
         {"1", "2", "3"}},
        {"two penalties", {"1/5/600", "2/5/601", "3/5/602", "4/5/603"}, {"1:2500", "2:500"}, {"2+", "3", "1+", "4"}},
    };
    for (const TTimePenaltyCase& test : cases) {
        TRaceClassification race;
        QHash<QString, TDateTime> times;
        for (const QString& rider : test.riders) {
            const QStringList parts = rider.split(u'/');
            // The lap count splits the field into groups; a time penalty only reorders riders
            // within the group of the penalised rider.
            TClassifiedRider classified{parts[0], {}, parts[1].toInt(), TRiderStatus::Classified, 0};
            if (parts.value(3) == u"dnf")
                classified.Status = TRiderStatus::DidNotFinish;
            race.Riders.push_back(classified);
            // Seconds become fractions of a day. A rider written as "-" gets no entry, so the
            // lookup below returns nullopt for him.
            if (parts[2] != u"-")
                times.insert(parts[0], parts[2].toDouble() / 86400);
        }
        TRaceStatus status;
        for (const QString& decision : test.decisions) {
            const QStringList parts = decision.split(u':');
            TRiderDecision rider;
            rider.StartNumber = parts[0];
            rider.Disqualified = parts[1] == u"dsq";
            // PenaltyMs is in milliseconds, and a disqualification carries no time.
            rider.PenaltyMs = rider.Disqualified ? 0 : parts[1].toInt();
            status.Set(rider);
        }
        // Race decisions are applied first and time penalties after, with a lookup that reports a
        // missing time as nullopt.
        ApplyRaceDecisions(race, status);
        // When any rider in the penalised rider's lap group has no time, the whole group keeps its
        // order and the penalty is marked as not applied.
        ApplyTimePenalties(race, status, [&](const QString& number) -> std::optional<TDateTime> {
            if (!times.contains(number))
                return std::nullopt;
            return times.value(number);
        });
        QStringList order;
        for (const TClassifiedRider& rider : race.Riders)
            order << rider.StartNumber + (rider.PenaltyMs == 0     ? QString()
                                          : rider.PenaltyMsApplied ? QStringLiteral("+")
                                                                   : QStringLiteral("?"));
        EXPECT_EQ(order, test.expected) << test.name;
    }
}

TEST(DayResult, TimePenaltyShowsOnTheMotoAndMovesPoints) {
    TRaceClassification moto;
    for (const char* number : {"1", "2", "3"})
        moto.Riders.push_back({QString::fromLatin1(number), {}, 4, TRiderStatus::Classified, 0});
    TRaceStatus status;
    TRiderDecision penalty;
    penalty.StartNumber = QStringLiteral("1");
    penalty.PenaltyMs = 5500;
    status.Set(penalty);
    // Rider 1 at 300 + 5.5 = 305.5 s passes rider 2 at 303 but not rider 3 at 309, so he ends
    // second with 22 points. His cell shows the penalty with a decimal comma, "5,5 s straf".
    const QHash<QString, TDateTime> times{{"1", 300.0 / 86400}, {"2", 303.0 / 86400}, {"3", 309.0 / 86400}};
    ApplyTimePenalties(moto, status, [&](const QString& n) -> std::optional<TDateTime> { return times.value(n); });
    const TClassDayResult result = ComputeClassDayResult({}, {moto}, Rules("internationaal", {TTieBreak::LastMoto}));
    QStringList lines;
    for (const TDayRider& rider : result.Riders)
        lines << Line(rider, false);
    EXPECT_EQ(lines, (QStringList{"1 2 25 [1 (25)]", "2 1 22 [2 5,5 s straf (22)]", "3 3 20 [3 (20)]"}));

    // Without times the penalty is shown as not applied and the order stays.
    TRaceClassification untimed;
    for (const char* number : {"1", "2", "3"})
        untimed.Riders.push_back({QString::fromLatin1(number), {}, 4, TRiderStatus::Classified, 0});
    // A lookup that never has a time leaves rider 1 first with 25 points; his cell adds "(geen
    // tijden)" to the penalty.
    ApplyTimePenalties(untimed, status, [](const QString&) { return std::optional<TDateTime>(); });
    const TClassDayResult kept = ComputeClassDayResult({}, {untimed}, Rules("internationaal", {TTieBreak::LastMoto}));
    EXPECT_EQ(Line(kept.Riders.front(), false), QStringLiteral("1 1 25 [1 5,5 s straf (geen tijden) (25)]"));
}

TEST(Classification, ChartGivesRankedThenOthersWithTheirStatus) {
    const TFixedTextMeasure measure(10, 13);
    // 7 takes the flag on lap 4, 12 on lap 3; 9 takes it on lap 2 (too few laps); 5 stops after lap 2.
    const QStringList lines = {"7", "12", "9", "5", "7", "12", "5", "7", "VLAG", "7", "12", "9"};
    const TStringListLines source(lines);
    TStringGrid grid;
    ASSERT_TRUE(BuildLapChart(grid, source, measure).has_value());
    TSettingsRec settings;
    settings.ResultFlags = 3;
    settings.MinLapPercent = 50;
    settings.ExtraLaps = 1;
    TResultFields fields;
    // ClassifyChart starts reading the finish at fields.FinishScanStart, which ComputeResults
    // works out from these settings.
    ComputeResults(grid, source, settings, measure, fields);

    TEntryList entries;
    entries.Add({"7", "Jan", {}, "MX1", {}});
    entries.Add({"12", "Piet", {}, "MX2", {}});
    entries.Add({"9", "Kees", {}, "MX2", {}});
    entries.Add({"5", "Wim", {}, "MX2", {}});
    auto describe = [](const TRaceClassification& race) {
        QStringList riders;
        for (const TClassifiedRider& rider : race.Riders)
            riders << QStringLiteral("%1/%2/%3/%4")
                          .arg(rider.StartNumber, rider.Name)
                          .arg(rider.Laps)
                          .arg(RiderStatusText(rider.Status));
        return riders;
    };
    // With an empty entry list every rider is kept and names stay empty; ranked riders come first,
    // then the others with their status text.
    EXPECT_EQ(describe(ClassifyChart(grid, source, fields.FinishScanStart, TEntryList(), {})),
              (QStringList{"7//4/", "12//3/", "5//2/uitgevallen", "9//2/niet geklasseerd"}));
    // With entries and the class "mx2", only riders entered in MX2 remain, so 7, entered in MX1,
    // drops out; the lower-case class still matches.
    EXPECT_EQ(describe(ClassifyChart(grid, source, fields.FinishScanStart, entries, QStringLiteral("mx2"))),
              (QStringList{"12/Piet/3/", "5/Wim/2/uitgevallen", "9/Kees/2/niet geklasseerd"}));
}
} // namespace

namespace {
// A day of two MX2 motos, where moto 2 can have a red-flag lap and a status file.
struct TRedFlagDay {
    const char* name;
    int redFlagLap;         // of moto 2; 0 when it ran its distance
    QByteArray moto2Status; // the officials' decisions of moto 2; nothing: no status file
    QStringList order;      // "NR:TOTAL" by day position; empty when the day stops
    QString error;          // after the day file's path
};

// Passings of moto 2 in seconds from its start, a lap per group:
//   lap 1: 12 100, 9 101, 7 102     lap 2: 9 200, 7 203, 12 209     lap 3: 7 300, 9 301 (12 stops)
//   flag, then lap 4: 7 400, 9 402
// Cut at lap 2 it stands 9, 7, 12 with two laps each; at lap 3 7, 9 (three laps), 12 (two). Moto 1 finishes
// 7, 12, 9: 25, 22 and 20 points.
void PutRedFlagRaces(const QTemporaryDir& dir) {
    // Moto 1 is a bare passing file with CRLF line ends: two laps, the flag, then the finish lap,
    // in the order 7, 12, 9.
    PutFile(dir.filePath("m1.txt"), "7\r\n12\r\n9\r\n7\r\n12\r\n9\r\nVLAG\r\n7\r\n12\r\n9\r\n");
    const std::vector<std::pair<const char*, int>> passings = {{"12", 100},   {"9", 101},  {"7", 102}, {"9", 200},
                                                               {"7", 203},    {"12", 209}, {"7", 300}, {"9", 301},
                                                               {"VLAG", 350}, {"7", 400},  {"9", 402}};
    constexpr TDateTime start = 46124.5; // the 12th of April 2026 at noon
    QStringList lines;
    TTimeList times;
    QHash<QString, int> laps;
    for (const auto& [number, seconds] : passings) {
        const QString text = QString::fromLatin1(number);
        // The flag line gets lap 0 and leaves every count alone; each rider counts his own laps
        // from 1.
        const int lap = text == u"VLAG" ? 0 : ++laps[text];
        // Each record holds the time as a day fraction, a 0, the index of the line about to be
        // added to the passing list, and the lap.
        times.push_back({text, TDataRec{start + seconds / 86400.0, 0, static_cast<qint32>(lines.size()), lap}});
        lines << text;
    }
    const QString race = dir.filePath("m2.txt");
    // A timed race here is three files: the passings plus a names file and a time file, both named
    // after the race file through CompanionFileName.
    ASSERT_TRUE(WritePassingFile(race, lines.join(u'\n') + u'\n').Ok());
    ASSERT_TRUE(WriteTimeNamesFile(CompanionFileName(race, kTimeNamesExtension), times).Ok());
    ASSERT_TRUE(WriteTimeFile(CompanionFileName(race, kTimeRecordsExtension), start, 1500, times).Ok());
}
} // namespace

TEST(DayResult, RedFlagMotoCountsAsItStoodAtThatLap) {
    // The status file begins with the UTF-8 byte order mark and uses semicolons and CRLF; its
    // columns are number, status, places, laps and seconds.
    const QByteArray header = "\xEF\xBB\xBFNr;Status;Plaatsen;Ronden;Seconden\r\n";
    // Traces: cut at lap 2, moto 2 stands 9, 7, 12, so 7 has 25 + 22 = 47, 9 has 20 + 25 = 45 and
    // 12 has 22 + 20 = 42. A 10 s penalty puts 9 at 210 s, behind 12's 209 s, so 12 gets 44 and 9
    // gets 40. Cut at lap 3, 9 and 12 both have 42, and 9 goes first.
    const std::vector<TRedFlagDay> cases = {
        {"ran its distance: 12 stopped and scores nothing", 0, {}, {"7:50", "9:42", "12:22"}, {}},
        {"cut at lap 2", 2, {}, {"7:47", "9:45", "12:42"}, {}},
        {"cut at lap 3", 3, {}, {"7:50", "9:42", "12:42"}, {}},
        // The time counts to the passing at the cut: 9 at 205 s falls behind 7 (203 s), not behind 12's 209 s.
        {"5 s penalty at lap 2", 2, header + "9;;;;5\r\n", {"7:50", "9:42", "12:42"}, {}},
        {"10 s penalty at lap 2", 2, header + "9;;;;10\r\n", {"7:50", "12:44", "9:40"}, {}},
        {"disqualified at lap 2", 2, header + "7;DSQ;;;\r\n", {"9:45", "12:44", "7:25"}, {}},
        {"a place back at lap 2", 2, header + "9;;1;;\r\n", {"7:50", "9:42", "12:42"}, {}},
        {"a lap the chart does not have",
         5,
         {},
         {},
         QStringLiteral(":5: rode vlag na ronde 5: m2.txt heeft geen ronde 5 (de leider reed 4 ronden)")},
    };
    for (const TRedFlagDay& test : cases) {
        QTemporaryDir dir;
        PutRedFlagRaces(dir);
        if (!test.moto2Status.isEmpty())
            PutFile(dir.filePath("m2.status.csv"), test.moto2Status);
        // The day file names the rules preset, a class section and its two motos; the red-flag
        // line is added only for a positive lap.
        QByteArray dayText = "regels = internationaal\n[MX2]\nmanche 1 = m1.txt\nmanche 2 = m2.txt\n";
        if (test.redFlagLap > 0)
            dayText += "rode vlag manche 2 = " + QByteArray::number(test.redFlagLap) + "\n";
        const QString dayPath = dir.filePath("dag.kvd");
        PutFile(dayPath, dayText);
        const TDayRead read = ReadDayFile(dayPath);
        ASSERT_TRUE(read.Day) << read.Error.toStdString();
        TSettingsRec settings;
        settings.ResultFlags = 3;
        settings.MinLapPercent = 50;
        // Unlike the chart test above, ExtraLaps is 0 here.
        settings.ExtraLaps = 0;
        const TDayComputed computed = ComputeDay(*read.Day, dayPath, settings);
        EXPECT_EQ(computed.Error, test.error.isEmpty() ? QString() : dayPath + test.error) << test.name;
        QStringList order;
        for (const TDayClassResult& dayClass : computed.Classes)
            for (const TDayRider& rider : dayClass.Result.Riders)
                order << QStringLiteral("%1:%2").arg(rider.StartNumber).arg(rider.Total);
        EXPECT_EQ(order, test.order) << test.name;
        // A day that stops with an error has no classes, so there is no sheet to check.
        if (computed.Classes.empty())
            continue;
        // The sheet heads the moto with the lap it was classified at.
        const TDaySheet sheet = DayResultSheet(*read.Day, computed.Classes, QLocale(QLocale::Dutch));
        ASSERT_EQ(sheet.Tables.size(), 1u);
        const QString heading = test.redFlagLap > 0
                                    ? QStringLiteral("Manche 2: Uitslag na ronde %1 (rode vlag)").arg(test.redFlagLap)
                                    : QStringLiteral("Manche 2");
        // Columns 3 and 4 hold the moto headings; a red-flagged moto 2 names its cut lap in the
        // heading.
        EXPECT_EQ(sheet.Tables[0].Columns.mid(3, 2), (QStringList{"Manche 1", heading})) << test.name;
    }
}
