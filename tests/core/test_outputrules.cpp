// The rules every output shares: a penalty in places, one rider whatever the letter case of his number, the red
// flag's cut, the points minimum. Each case runs the race sheet, the day and the red-flag result over the same race,
// so an output that applies a rule of its own shows up as a disagreement.
#include "checks/Plausibility.h"
#include "day/Classification.h"
#include "day/DayRaces.h"
#include "day/DayResult.h"
#include "day/DaySheet.h"
#include "day/Practice.h"
#include "day/RaceRedFlag.h"
#include "files/Settings.h"
#include "model/EntryList.h"
#include "model/OutputLocale.h"
#include "model/PassingList.h"
#include "model/PlacePenalty.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"
#include "publish/ResultSheet.h"
#include "race/Race.h"
#include "timing/TimeFormat.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>

// Readable failures.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
// Joins the list with ", " inside brackets, so a failed EXPECT_EQ on an order prints the start
// numbers in their order.
void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {
// One second as a fraction of a day: the fixture clock and the line times of the plausibility test
// count in days, so 46373.5 + 60 * kSecond is one minute later.
constexpr double kSecond = 1.0 / 86400.0;

// Members are built in declaration order, and race is handed passingList, clock and measure, so
// those three must stay declared above it.
struct TRaceFixture {
    TFixedClock clock{46373.5};
    TTextPassingList passingList;
    TFixedTextMeasure measure;
    // Starts from the startup settings for the given font; the constructor then overrides only the
    // three result options.
    TSettingsRec settings = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
    TRace race{passingList, clock, OutputLocale(), measure};

    TRaceFixture() {
        // The race is reset with New before any line is typed or any option is set.
        race.New();
        settings.ResultFlags = 2; // determine the result; no need to have finished
        settings.MinLapPercent = 0;
        settings.ExtraLaps = 0;
    }

    // Lines typed and confirmed with Enter: "5" a minute after the previous one, "5@1.25" 1.25 s after it; "T"
    // switches time registration on, which starts the race.
    void Type(const QString& script) {
        // SkipEmptyParts drops the empty tokens that doubled blanks would give, so they neither
        // move the clock nor add a line.
        for (const QString& token : script.split(u' ', Qt::SkipEmptyParts)) {
            // "T" only switches registration on: it neither advances the clock nor adds a line, so
            // the next token's delay counts from the clock as it stood.
            if (token == u"T") {
                race.SwitchRegistration(true);
                continue;
            }
            const QStringList parts = token.split(u'@');
            // The delay comes from the text after "@", else 60 s; "8@100" moves the clock 100 s
            // and then types "8". "VLAG" takes this same path and becomes a line like any number.
            clock.Advance((parts.size() > 1 ? parts[1].toDouble() : 60.0) * kSecond);
            passingList.Append(parts[0] + u'\n');
            // Confirms with the count taken after the append, which names the line just typed.
            race.ConfirmLine(passingList.LineCount());
        }
    }

    // "NR,NAME,CLASS;..."
    void Enter(const QString& list) {
        TEntryList entries;
        for (const QString& row : list.split(u';', Qt::SkipEmptyParts)) {
            // value() gives an empty text for a missing field, so "1,Een" yields an entry without
            // a class rather than failing.
            const QStringList f = row.split(u',');
            entries.Add(TEntry{f.value(0), f.value(1), QString(), f.value(2), QString()});
        }
        race.SetEntries(entries);
    }

    // "NR:+P" places, "NR:-L" laps, "NR:dsq".
    void Decide(const QString& decisions) {
        for (const QString& token : decisions.split(u' ', Qt::SkipEmptyParts)) {
            // "+2" sets PenaltyPlaces 2, "-1" sets PenaltyLaps 1 and "dsq" disqualifies; each
            // token becomes its own decision, set one after another.
            const QStringList parts = token.split(u':');
            TRiderDecision decision;
            decision.StartNumber = parts[0];
            if (parts[1] == u"dsq")
                decision.Disqualified = true;
            else if (parts[1].startsWith(u'+'))
                decision.PenaltyPlaces = parts[1].mid(1).toInt();
            else if (parts[1].startsWith(u'-'))
                decision.PenaltyLaps = parts[1].mid(1).toInt();
            race.SetRiderDecision(decision);
        }
    }

    void Determine() {
        // Live mode is switched off before the results are computed with the fixture's settings.
        race.SetLiveMode(false);
        race.ComputeResults(settings);
    }
};

QStringList Numbers(const std::vector<TSheetRow>& rows) {
    QStringList numbers;
    for (const TSheetRow& row : rows)
        numbers << row.StartNumber;
    return numbers;
}

// The published sheet's order for a class ("" for the whole field).
QStringList SheetOrder(const TResultSheet& sheet, const QString& className) {
    // An empty class name reads the overall ranking; otherwise the first class table with that
    // title is read.
    if (className.isEmpty())
        return Numbers(sheet.Overall.Ranked);
    for (const TSheetTable& table : sheet.Classes)
        if (table.Title == className)
            return Numbers(table.Ranked);
    // A missing table returns one marker text, so EXPECT_EQ fails and names the class instead of
    // matching an empty expected order.
    return {QStringLiteral("<no table %1>").arg(className)};
}

// The day's positions in the moto, as "NR:POINTS" in position order.
QStringList DayOrder(const TRace& race, const QString& className) {
    // Only start numbers are gathered, in the order PlaceRiders gives; each placed rider's Index
    // points into moto->Riders.
    const std::optional<TRaceClassification> moto = ClassifyMoto(race, className);
    if (!moto)
        return {QStringLiteral("<no classification>")};
    QStringList order;
    for (const TPlacedRider& placed : PlaceRiders(*moto, false))
        order << moto->Riders[static_cast<size_t>(placed.Index)].StartNumber;
    return order;
}

// The red-flag sheet's ranked riders at `lap` for a class ("" without classes).
QStringList RedFlagOrder(const TRace& race, int lap, const QString& className) {
    // Within the table of that title, rows with an empty first cell are skipped and the second
    // cell supplies the number, so the row "1|2||3|" adds "2".
    const std::optional<TDaySheet> sheet = RaceRedFlagSheet(race, lap, {});
    if (!sheet)
        return {QStringLiteral("<no sheet>")};
    for (const TDaySheetTable& table : sheet->Tables)
        if (table.Title == className) {
            QStringList order;
            for (const QStringList& row : table.Rows)
                if (!row.value(0).isEmpty())
                    order << row.value(1);
            return order;
        }
    return {QStringLiteral("<no table %1>").arg(className)};
}
} // namespace

// Worked case "a place taken sends the next one further": penalties {2,1,0,0,0} aim index 0 and
// index 1 both at place 2; index 0 takes it, index 1 moves on to 3, giving {2,3,0,1,4}.
TEST(PlacePenalty, NPlacesBackOrLastTwoAimingAtOnePlaceKeepTheirOrder) {
    struct TCase {
        const char* name;
        std::vector<int> penalties; // by finishing place
        std::vector<int> order;     // finishing index per place after the penalties
    };
    const std::vector<TCase> cases = {
        {"no penalty", {0, 0, 0}, {0, 1, 2}},
        {"one place back", {0, 1, 0}, {0, 2, 1}},
        {"past the end: last", {5, 0, 0}, {1, 2, 0}},
        {"two past the end keep their order", {0, 4, 4, 0, 0}, {0, 3, 4, 1, 2}},
        {"the bigger penalty past the end does not overtake", {0, 9, 4, 0, 0}, {0, 3, 4, 1, 2}},
        {"two aiming at one place mid-field", {0, 2, 1, 0, 0, 0}, {0, 3, 4, 1, 2, 5}},
        {"a place taken sends the next one further", {2, 1, 0, 0, 0}, {2, 3, 0, 1, 4}},
        {"everyone penalised alike", {1, 1, 1}, {0, 1, 2}},
    };
    for (const TCase& test : cases)
        EXPECT_EQ(PlacesAfterPenalties(test.penalties), test.order) << test.name;
}

// Each case builds one race and reads it through the result sheet, the day classification and the
// red-flag sheet, which must all give the same order.
TEST(PlacePenalty, TheRaceSheetTheDayAndTheRedFlagAgree) {
    struct TCase {
        const char* name;
        const char* passings;
        const char* entries; // "NR,NAME,CLASS;..."; empty: no entry list
        const char* decisions;
        const char* className; // the table compared; empty for the whole field
        QStringList order;
    };
    const std::vector<TCase> cases = {
        // The penalty counts in the rider's class: rider 9 of class B is not one of the places rider 1 goes back.
        {"another class in the race",
         "1 9 2 3 VLAG 1 9 2 3",
         "1,Een,A;2,Twee,A;3,Drie,A;9,Negen,B",
         "1:+2",
         "A",
         {"2", "3", "1"}},
        {"a number off the entry list in the race",
         "1 9 2 3 VLAG 1 9 2 3",
         "1,Een,A;2,Twee,A;3,Drie,A",
         "1:+2",
         "A",
         {"2", "3", "1"}},
        {"two riders penalised past the end of the field",
         "1 2 3 4 5 VLAG 1 2 3 4 5",
         "",
         "2:+4 3:+4",
         "",
         {"1", "4", "5", "2", "3"}},
        {"a penalty and a disqualification", "1 2 3 4 5 VLAG 1 2 3 4 5", "", "1:+2 2:dsq", "", {"3", "4", "1", "5"}},
    };
    // A fresh fixture per case keeps clock, passings and decisions from carrying over;
    // *test.entries tests the first character, so an empty text skips the entry list.
    for (const TCase& test : cases) {
        TRaceFixture fx;
        if (*test.entries)
            fx.Enter(QString::fromUtf8(test.entries));
        fx.Type(QString::fromUtf8(test.passings));
        fx.Decide(QString::fromUtf8(test.decisions));
        fx.Determine();
        const QString className = QString::fromUtf8(test.className);
        EXPECT_EQ(SheetOrder(fx.race.ResultSheet(fx.settings), className), test.order) << test.name;
        EXPECT_EQ(DayOrder(fx.race, className), test.order) << test.name;
        // Every rider in these passings completes two laps, so the red-flag cut at lap 2 covers
        // the whole race.
        EXPECT_EQ(RedFlagOrder(fx.race, 2, className), test.order) << test.name;
    }
}

// Each row reads "NR:overall/class"; rider 9 of class B is second overall but first in his class,
// and rider 1's two places back leave him third in A and fourth overall.
TEST(PlacePenalty, ThePlaceInTheClassAndOverallTellTheSameOrder) {
    TRaceFixture fx;
    fx.Enter("1,Een,A;2,Twee,A;3,Drie,A;9,Negen,B");
    fx.Type("1 9 2 3 VLAG 1 9 2 3");
    fx.Decide("1:+2");
    fx.Determine();
    const TResultSheet sheet = fx.race.ResultSheet(fx.settings);
    QStringList overall;
    for (const TSheetRow& row : sheet.Overall.Ranked)
        overall << QStringLiteral("%1:%2/%3").arg(row.StartNumber).arg(row.Position).arg(row.ClassPosition);
    EXPECT_EQ(overall, (QStringList{"2:1/1", "9:2/1", "3:3/2", "1:4/3"}));
}

TEST(StartNumbers, ALetterTypedInBothCasesKeepsItsLapTimes) {
    // 7A's laps 1:45, 1:44, 1:39 (typed "7a"), 1:45; 8 laps in 1:40 each.
    TRaceFixture fx;
    fx.Type("T 8@100 7A@5 8@95 7A@9 8@91 7a@8 VLAG@42 8@50 7A@13");
    fx.Determine();
    QStringList laps;
    // The filter uses SameStartNumber, so the lap confirmed as "7a" is still collected as one of
    // 7A's.
    fx.race.ForEachLapTime([&](const TTimedLap& lap) {
        if (SameStartNumber(lap.StartNumber, QStringLiteral("7A")))
            laps << QStringLiteral("%1:%2").arg(lap.Lap).arg(FormatLapTime(lap.Duration, OutputLocale()));
    });
    EXPECT_EQ(laps, (QStringList{"1:1:45.000", "2:1:44.000", "3:1:39.000", "4:1:45.000"}));

    const std::vector<TPracticeRow> practice =
        PracticeRanking(fx.race.Grid(), fx.race.TimeList(), fx.race.RaceStart(), fx.race.Entries(), {});
    // Only 8 and 7A rode, so the practice ranking holds two rows; 7A leads because his 1:39 beats
    // 8's laps of 1:40.
    ASSERT_EQ(practice.size(), 2u);
    EXPECT_TRUE(SameStartNumber(practice[0].StartNumber, QStringLiteral("7A")));
    EXPECT_EQ(FormatLapTime(*practice[0].BestLap, OutputLocale()), "1:39.000");
    EXPECT_EQ(practice[0].BestLapNo, 3);

    const TResultSheet sheet = fx.race.ResultSheet(fx.settings);
    ASSERT_TRUE(sheet.FastestLap.has_value());
    EXPECT_EQ(FormatLapTime(*sheet.FastestLap, OutputLocale()), "1:39.000");
    for (const TSheetRow& row : sheet.Overall.Ranked)
        if (SameStartNumber(row.StartNumber, QStringLiteral("7A"))) {
            EXPECT_EQ(row.Laps, 4);
            EXPECT_EQ(row.FastestLapNo, 3);
            ASSERT_TRUE(row.TotalTime.has_value());
            // 413000 ms is the sum of the four laps, 1:45 + 1:44 + 1:39 + 1:45 = 413 s.
            EXPECT_EQ(SheetDurationMs(*row.TotalTime), std::optional<qint64>(413000));
        }
}

TEST(RedFlag, EachRiderCountsAtHisOwnPassingOfTheLap) {
    struct TCase {
        int lap;
        QStringList order; // "NR/LAPS"; empty: no result at that lap
    };
    // The example of the help: 3 and 2 complete lap 2 after the leader did, in that order.
    const std::vector<TCase> cases = {
        {1, {"1/1", "2/1", "3/1"}},
        {2, {"1/2", "3/2", "2/2"}},
        {3, {"1/3", "3/3", "2/3"}},
        {4, {"1/4", "3/4", "2/4"}},
        {5, {}},
        {0, {}},
    };
    TRaceFixture fx;
    // Every rider passes four times; in lap 1 the order is 1, 2, 3, and from lap 2 on 3 passes
    // before 2, which is why the cuts from lap 2 rank 3 ahead of 2.
    fx.Type("1 2 3 1 3 2 1 3 2 VLAG 1 3 2");
    fx.Determine();
    for (const TCase& test : cases) {
        // Laps 5 and 0 lie outside the four laps ridden, and no classification is expected there.
        const std::optional<TRaceClassification> cut = RedFlagResult(fx.race.Grid(), test.lap, {}, {});
        QStringList order;
        if (cut)
            for (const TClassifiedRider& rider : cut->Riders)
                order << QStringLiteral("%1/%2").arg(rider.StartNumber).arg(rider.Laps);
        EXPECT_EQ(cut.has_value(), !test.order.isEmpty()) << test.lap;
        EXPECT_EQ(order, test.order) << test.lap;
    }
}

TEST(RedFlag, NoCutOnALapColumnNobodyCompleted) {
    // A chart whose last lap column stands empty, as a column added for a lap not yet reached.
    TStringGrid grid;
    // Row 0 and column 0 stay empty; columns 1 and 2 hold riders 1 and 2, and column 3 stays
    // blank.
    grid.SetColCount(4);
    grid.SetRowCount(3);
    for (int c = 1; c <= 2; ++c) {
        grid.SetCell(c, 1, QStringLiteral("1"));
        grid.SetCell(c, 2, QStringLiteral("2"));
    }
    // The cut at lap 2 finds both riders, the cut at lap 3 reads the blank column and yields
    // nothing, and LeaderLaps does not count that column, giving 2.
    EXPECT_TRUE(RedFlagResult(grid, 2, {}, {}).has_value());
    EXPECT_FALSE(RedFlagResult(grid, 3, {}, {}).has_value());
    EXPECT_EQ(LeaderLaps(grid), 2);
}

TEST(Points, TheMinimumHoldsInsideTheListAsWellAsBeyondIt) {
    TPointsTable table;
    // Place 3 gets 0 from the list but the minimum of 2 raises it; place 4 lies beyond the list
    // and also gets 2; a rider without a place (nullopt) gets 0 despite the minimum.
    table.Points = {10, 8, 0};
    table.AtLeast = 2;
    EXPECT_EQ(MotoPoints(table, 1, 5), 10);
    EXPECT_EQ(MotoPoints(table, 2, 5), 8);
    EXPECT_EQ(MotoPoints(table, 3, 5), 2);
    EXPECT_EQ(MotoPoints(table, 4, 5), 2);
    EXPECT_EQ(MotoPoints(table, std::nullopt, 5), 0);
    const QString text = DayRulesText({table, {TTieBreak::LastMoto}});
    EXPECT_EQ(text, "Punten: 10, 8, 0 (alleen geklasseerden), minstens 2 per scorende rijder; bij gelijke punten: "
                    "laatste manche");
}

TEST(LapPenalty, TheDaySheetAndTheRedFlagSheetShowIt) {
    TRaceFixture fx;
    // Three riders pass three times each; the one-lap penalty leaves rider 1 with two laps, behind
    // 2 and 3, in the day, the sheet and the red-flag table.
    fx.Type("1 2 3 1 2 3 VLAG 1 2 3");
    fx.Decide("1:-1");
    fx.Determine();
    const std::optional<TRaceClassification> moto = ClassifyMoto(fx.race, {});
    ASSERT_TRUE(moto.has_value());
    const TClassDayResult day = ComputeClassDayResult({}, {*moto}, *DayRulesPreset(QStringLiteral("internationaal")));
    QStringList cells;
    for (const TDayRider& rider : day.Riders)
        cells << rider.StartNumber + u' ' + MotoCellText(rider.Motos.front(), false);
    EXPECT_EQ(cells, (QStringList{"2 1 (25)", "3 2 (22)", "1 3, 1 rnd. straf (20)"}));
    EXPECT_EQ(SheetOrder(fx.race.ResultSheet(fx.settings), {}), (QStringList{"2", "3", "1"}));

    const std::optional<TDaySheet> redFlag = RaceRedFlagSheet(fx.race, 3, {});
    ASSERT_TRUE(redFlag.has_value());
    const TDaySheetTable& table = redFlag->Tables.front();
    ASSERT_EQ(table.Columns.last(), "Status");
    QStringList rows;
    for (const QStringList& row : table.Rows)
        rows << row.join(u'|');
    // Cells are place, number, an empty third cell, laps and status; rider 1 shows 2 laps and the
    // penalty text in the Status column.
    EXPECT_EQ(rows, (QStringList{"1|2||3|", "2|3||3|", "3|1||2|1 rnd. straf"}));
}

TEST(Check, ALapOfNormalLengthClearsTheDoubtOfAPassingSoonAfterHisLast) {
    // Ten riders, five laps of 11.5 s; the flag; all but 68 and 69 finish, then 68 comes round again with only 69
    // between: after one passing, where the field would put nine. With times his lap says what the count cannot.
    struct TCase {
        const char* name;
        bool timed;
        double lastLap; // 68's last lap in seconds
        QString expected;
    };
    const std::vector<TCase> cases = {
        {"a lap of normal length", true, 12.19, {}},
        {"a lap of a second: typed twice", true, 1.0, "68 DUBBEL"},
        {"no times: the count alone", false, 12.19, "68 DUBBEL"},
    };
    for (const TCase& test : cases) {
        QStringList lines;
        std::vector<double> seconds;
        // Riders 60 to 69 pass once per lap, 1.15 s apart starting 1 s into each 11.5 s lap;
        // seconds is pushed in step with lines, so entry n holds the time of line n.
        for (int lap = 0; lap < 6; ++lap)
            for (int rider = 60; rider <= 69; ++rider) {
                // The flag goes in just before rider 60's sixth passing, 0.5 s into that lap.
                if (lap == 5 && rider == 60) {
                    lines << QStringLiteral("vlag");
                    seconds.push_back(lap * 11.5 + 0.5);
                }
                lines << QString::number(rider);
                seconds.push_back(lap * 11.5 + (rider - 60) * 1.15 + 1.0);
            }
        // The element before the last is 68's sixth passing, since 69's follows it: 5 * 11.5 + 8 *
        // 1.15 + 1.0 = 67.7 s, so with a lastLap of 12.19 the extra 68 lands at 79.89 s.
        const double last68 = seconds[seconds.size() - 2];
        lines << QStringLiteral("68");
        seconds.push_back(last68 + test.lastLap);
        const TLineTimes times = [&](int line) {
            // Without times every line answers 0.0, so the check has only the passing count to go
            // on.
            return test.timed ? 46373.5 + seconds[static_cast<size_t>(line)] * kSecond : 0.0;
        };
        QStringList found;
        for (const TPlausibilityWarning& warning : CheckPassingList(TStringListLines(lines), {}, {}, times))
            found << warning.StartNumber + u' ' + warning.Code();
        EXPECT_EQ(found.join(u','), test.expected) << test.name;
    }
}

TEST(Disqualification, ARiderWhoFinishedUnrankedScoresNothingEvenWhereFinishersScore) {
    TRaceClassification moto;
    // Riders 2 and 3 stand alike as NotClassified before the decision; only 2 is disqualified.
    moto.Riders = {{"1", {}, 3, TRiderStatus::Classified},
                   {"2", {}, 1, TRiderStatus::NotClassified},
                   {"3", {}, 1, TRiderStatus::NotClassified}};
    TRaceStatus status;
    TRiderDecision dsq;
    dsq.StartNumber = "2";
    dsq.Disqualified = true;
    status.Set(dsq);
    ApplyRaceDecisions(moto, status);
    EXPECT_EQ(moto.Riders[1].Status, TRiderStatus::Disqualified);
    const TClassDayResult day = ComputeClassDayResult({}, {moto}, *DayRulesPreset(QStringLiteral("club")));
    QStringList cells;
    for (const TDayRider& rider : day.Riders)
        cells << rider.StartNumber + u' ' + MotoCellText(rider.Motos.front(), false);
    // Under the "club" preset the unranked 3 still scores, while the disqualified 2 falls below
    // him with 0.
    EXPECT_EQ(cells, (QStringList{"1 1 (50)", "3 2, niet geklasseerd (49)", "2 DSQ (0)"}));
}

TEST(StartOrder, RidersWhoMissedPracticeStartLastMarked) {
    TRaceFixture fx;
    fx.Enter("1,Een,A;2,Twee,A;3,Drie,A;4,Vier,B;5,Vijf,A");
    // Only 1 and 2 ride: 2's best lap is 100 s and 1's best 102 s, which gives the 2 s gap in the
    // ranking.
    fx.Type("T 2@100 1@2 2@100 1@2 VLAG@10 2@100 1@1");
    fx.Determine();
    const TDaySheet sheet = PracticeSheet(QStringLiteral("A"),
                                          PracticeRanking(fx.race.Grid(), fx.race.TimeList(), fx.race.RaceStart(),
                                                          fx.race.Entries(), QStringLiteral("A")),
                                          OutputLocale());
    ASSERT_EQ(sheet.Tables.size(), 2u);
    QStringList ranking;
    for (const QStringList& row : sheet.Tables[0].Rows)
        ranking << row.join(u'|');
    EXPECT_EQ(ranking, (QStringList{"1|2|Twee|1:40.000|1|", "2|1|Een|1:42.000|1|+0:02.000"}));
    const TDaySheetTable& start = sheet.Tables[1];
    EXPECT_EQ(start.Columns, (QStringList{"Start", "Nr", "Naam", "Opmerking"}));
    QStringList order;
    for (const QStringList& row : start.Rows)
        order << row.join(u'|');
    // After the ranked riders come the class A entries without a practice time, 3 and 5, marked
    // "geen training"; 4 of class B is left out because the ranking is for class A.
    EXPECT_EQ(order, (QStringList{"1|2|Twee|", "2|1|Een|", "3|3|Drie|geen training", "4|5|Vijf|geen training"}));
}
