// Practice ranking by best lap and the red-flag result, each against a calculation of its own from the passings.
#include "day/Practice.h"

#include "chart/LapChart.h"
#include "day/DaySheet.h"
#include "model/EntryList.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"

#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {
const TFixedTextMeasure kMeasure(10, 13);
constexpr TDateTime kRaceStart = 46000.0;
// Times on a binary grid, so equal lap times come out exactly equal.
constexpr double kUnit = 1.0 / 65536.0;
// A start as a race file might have it: the 12th of April 2026 at noon.
constexpr TDateTime kFileStart = 46124.5;

struct TPassing {
    QString number;
    TDateTime time;
};

// A random timed race: riders ride a random number of laps with lap times from a small set, so best laps tie;
// each rider's start offset is a distinct fraction of the unit, so no two passings share a moment.
std::vector<TPassing> RandomRace(std::mt19937& random) {
    const int riders = std::uniform_int_distribution<int>(2, 9)(random);
    std::vector<TPassing> passings;
    for (int i = 0; i < riders; ++i) {
        const QString number = QString::number(std::uniform_int_distribution<int>(1, 999)(random)) + QChar(u'a' + i);
        const int laps = std::uniform_int_distribution<int>(1, 6)(random);
        double time = kRaceStart + (i + 1) * kUnit / 16;
        for (int lap = 0; lap < laps; ++lap) {
            time += std::uniform_int_distribution<int>(100, 103)(random) * kUnit;
            passings.push_back({number, time});
        }
    }
    std::sort(passings.begin(), passings.end(), [](const TPassing& a, const TPassing& b) { return a.time < b.time; });
    return passings;
}

struct TTimedRace {
    QStringList lines;
    TTimeList timeList;
    TStringGrid grid;
};

TTimedRace Build(const std::vector<TPassing>& passings) {
    TTimedRace race;
    QMap<QString, int> laps;
    for (const TPassing& passing : passings) {
        race.timeList.push_back({passing.number, TDataRec{passing.time, 0, static_cast<qint32>(race.lines.size()),
                                                          ++laps[passing.number]}});
        race.lines << passing.number;
    }
    const TStringListLines source(race.lines);
    BuildLapChart(race.grid, source, kMeasure);
    return race;
}

struct TExpectedRow {
    QString number;
    TDateTime best;
    int lap;
    TDateTime setAt;
};

// Best laps straight from each rider's passing times.
std::vector<TExpectedRow> BestLapsByHand(const std::vector<TPassing>& passings) {
    QMap<QString, std::vector<TDateTime>> times;
    for (const TPassing& passing : passings)
        times[passing.number].push_back(passing.time);
    std::vector<TExpectedRow> rows;
    for (auto it = times.cbegin(); it != times.cend(); ++it) {
        TExpectedRow row{it.key(), 1e9, 0, 0};
        TDateTime previous = kRaceStart;
        for (size_t lap = 0; lap < it->size(); ++lap) {
            const TDateTime duration = (*it)[lap] - previous;
            previous = (*it)[lap];
            if (duration < row.best) // a later equal lap does not replace the first
                row = {it.key(), duration, static_cast<int>(lap) + 1, (*it)[lap]};
        }
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), [](const TExpectedRow& a, const TExpectedRow& b) {
        return a.best != b.best ? a.best < b.best : a.setAt < b.setAt;
    });
    return rows;
}

TEST(PracticeRanking, AgreesWithBestLapsWorkedOutFromThePassings) {
    std::mt19937 random(20260412);
    int tiedBestLaps = 0;
    for (int round = 0; round < 300; ++round) {
        const std::vector<TPassing> passings = RandomRace(random);
        const TTimedRace race = Build(passings);
        const std::vector<TPracticeRow> ranking =
            PracticeRanking(race.grid, race.timeList, kRaceStart, TEntryList(), {});
        const std::vector<TExpectedRow> expected = BestLapsByHand(passings);
        ASSERT_EQ(ranking.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("round %1 row %2").arg(round).arg(i).toStdString());
            EXPECT_EQ(ranking[i].Position, static_cast<int>(i) + 1);
            EXPECT_EQ(ranking[i].StartNumber, expected[i].number);
            ASSERT_TRUE(ranking[i].BestLap.has_value());
            EXPECT_EQ(*ranking[i].BestLap, expected[i].best);
            EXPECT_EQ(ranking[i].BestLapNo, expected[i].lap);
            EXPECT_EQ(*ranking[i].Gap, expected[i].best - expected[0].best);
            if (i > 0 && expected[i].best == expected[i - 1].best)
                ++tiedBestLaps;
        }
    }
    // The draw must have put the tie rule to work.
    EXPECT_GT(tiedBestLaps, 20);
}

// Times as a race file keeps them: fractions of a day from whole milliseconds, where two laps of the same length
// rarely come out as the same double.
TEST(PracticeRanking, LapsEqualToTheMillisecondGoByWhoSetThemFirst) {
    struct TCase {
        std::vector<std::pair<QString, qint64>> passings; // number and milliseconds after the start, in order
        QStringList expected;                             // "NR LAP GAP"
    };
    const std::vector<TCase> cases = {
        // 7: 70.000, 68.000 (set at 138 s); 12: 71.000, 70.000, 68.000 (set at 209 s).
        {{{"7", 70000}, {"12", 71000}, {"7", 138000}, {"12", 141000}, {"12", 209000}}, {"7 2 ", "12 3 "}},
        // The other way round in the list, the same ranking.
        {{{"12", 71000}, {"7", 72000}, {"12", 139000}, {"7", 140000}}, {"12 2 ", "7 2 "}},
        // 7: 68.001 and 68.000; 12: 68.002 and 68.001. One millisecond apart is a real gap.
        {{{"7", 68001}, {"12", 68002}, {"7", 136001}, {"12", 136003}}, {"7 2 ", "12 2 +0:00.001"}},
    };
    const QLocale locale(QLocale::Dutch, QLocale::Netherlands);
    for (const TCase& test : cases) {
        std::vector<TPassing> passings;
        for (const auto& [number, ms] : test.passings)
            passings.push_back({number, kFileStart + static_cast<double>(ms) / 86400000.0});
        const TTimedRace race = Build(passings);
        const std::vector<TPracticeRow> ranking =
            PracticeRanking(race.grid, race.timeList, kFileStart, TEntryList(), {});
        const TDaySheet sheet = PracticeSheet({}, ranking, locale);
        QStringList rows;
        for (const QStringList& row : sheet.Tables.front().Rows)
            rows << QStringLiteral("%1 %2 %3").arg(row[1], row[4], row[5]);
        EXPECT_EQ(rows, test.expected);
    }
}

TEST(PracticeRanking, RidersWithoutATimedLapFollowAndTheStartOrderKeepsTheRanking) {
    const TTimedRace race = Build({{"5", kRaceStart + 100 * kUnit}, {"8", kRaceStart + 101 * kUnit}});
    TTimedRace untimed = race;
    untimed.timeList.pop_back(); // 8's passing was not timed
    const std::vector<TPracticeRow> ranking = PracticeRanking(untimed.grid, untimed.timeList, kRaceStart, {}, {});
    ASSERT_EQ(ranking.size(), 2u);
    EXPECT_EQ(ranking[0].StartNumber, u"5");
    EXPECT_EQ(ranking[1].StartNumber, u"8");
    EXPECT_EQ(ranking[1].Position, 0);
    EXPECT_FALSE(ranking[1].BestLap.has_value());
    const TDaySheet sheet = PracticeSheet(QStringLiteral("MX2"), ranking, QLocale(QLocale::Dutch));
    ASSERT_EQ(sheet.Tables.size(), 2u);
    EXPECT_EQ(sheet.Tables[1].Title, QStringLiteral("Startvolgorde manche 1"));
    EXPECT_EQ(sheet.Tables[1].Rows[1], (QStringList{"2", "8", ""}));

    // Moto 1's order, riders without a position last, gives the start order of moto 2.
    TRaceClassification moto;
    moto.Riders = {{"3", {}, 5, TRiderStatus::Classified, 0},
                   {"9", {}, 5, TRiderStatus::Classified, 2},
                   {"4", {}, 5, TRiderStatus::Classified, 0},
                   {"1", {}, 2, TRiderStatus::DidNotFinish, 0},
                   {"6", {}, 5, TRiderStatus::Classified, 0}};
    EXPECT_EQ(StartOrderFromMoto(moto), (std::vector<QString>{"3", "4", "6", "9", "1"}));
}

// Standings after lap `lap` of the leader, straight from the passing list: each rider's laps counted up to that
// lap, more laps first, equal laps in the order the riders completed them.
QStringList StandingsByHand(const QStringList& lines, int lap) {
    QMap<QString, int> laps;
    QMap<QString, int> reachedAt;
    for (int i = 0; i < lines.size(); ++i) {
        const QString key = TEntryList::Key(lines[i]);
        if (laps.value(key) >= lap)
            continue;
        laps[key] += 1;
        reachedAt[key] = i;
    }
    QStringList riders = laps.keys();
    std::sort(riders.begin(), riders.end(), [&](const QString& a, const QString& b) {
        return laps[a] != laps[b] ? laps[a] > laps[b] : reachedAt[a] < reachedAt[b];
    });
    return riders;
}

TEST(RedFlagResult, AgreesWithTheChartCutAtThatLap) {
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const TTimedRace race = Build(RandomRace(random));
        int leaderLaps = 0;
        for (int c = 1; c < race.grid.ColCount() && !race.grid.Cell(c, 1).isEmpty(); ++c)
            leaderLaps = c;
        for (int lap = 1; lap <= leaderLaps; ++lap) {
            const std::optional<TRaceClassification> result = RedFlagResult(race.grid, lap, {}, {});
            ASSERT_TRUE(result.has_value());
            QStringList riders;
            for (const TClassifiedRider& rider : result->Riders) {
                riders << TEntryList::Key(rider.StartNumber);
                EXPECT_LE(rider.Laps, lap);
            }
            EXPECT_EQ(riders, StandingsByHand(race.lines, lap)) << round << " lap " << lap;
        }
        EXPECT_FALSE(RedFlagResult(race.grid, leaderLaps + 1, {}, {}).has_value());
        EXPECT_FALSE(RedFlagResult(race.grid, 0, {}, {}).has_value());
    }
}

TEST(RedFlagResult, LapOfferedIsTheOneBeforeTheLeadersLast) {
    const struct {
        std::vector<TPassing> passings;
        int leaderLaps;
        int offered;
    } cases[] = {
        {{}, 0, 0},
        {{{"5", 1}, {"8", 2}}, 1, 1},
        {{{"5", 1}, {"8", 2}, {"5", 3}}, 2, 1},
        {{{"5", 1}, {"8", 2}, {"5", 3}, {"8", 4}, {"5", 5}}, 3, 2},
    };
    for (const auto& c : cases) {
        const TTimedRace race = Build(c.passings);
        EXPECT_EQ(LeaderLaps(race.grid), c.leaderLaps) << c.passings.size() << " passings";
        EXPECT_EQ(OfferedRedFlagLap(race.grid), c.offered) << c.passings.size() << " passings";
    }
}

TEST(RedFlagResult, SheetSaysAfterWhichLap) {
    const TTimedRace race = Build({{"5", 1}, {"8", 2}, {"5", 3}, {"8", 4}, {"5", 5}});
    const std::optional<TRaceClassification> result = RedFlagResult(race.grid, 2, {}, {});
    ASSERT_TRUE(result.has_value());
    const TDaySheet sheet = RedFlagSheet(QStringLiteral("MX2 manche 1"), *result, 2);
    EXPECT_EQ(sheet.Title, QStringLiteral("Uitslag na ronde 2 (rode vlag)"));
    ASSERT_EQ(sheet.Tables.size(), 1u);
    EXPECT_EQ(sheet.Tables[0].Rows, (std::vector<QStringList>{{"1", "5", "", "2"}, {"2", "8", "", "2"}}));
    EXPECT_EQ(RedFlagTitle(7), QStringLiteral("Uitslag na ronde 7 (rode vlag)"));
}

struct TRedFlagDecisions {
    const char* name;
    std::vector<std::pair<TRiderStatus, int>> decisions; // of 5, 8 and 3: status and places penalty
    std::vector<QStringList> rows;
};

// The officials' decisions show in a column of their own, and only when there are any.
TEST(RedFlagResult, SheetShowsTheDecisions) {
    const TTimedRace race = Build({{"5", 1}, {"8", 2}, {"3", 3}, {"5", 4}, {"8", 5}, {"3", 6}});
    const std::vector<TRedFlagDecisions> cases = {
        {"none", {}, {{"1", "5", "", "2"}, {"2", "8", "", "2"}, {"3", "3", "", "2"}}},
        {"a disqualified rider follows without a position",
         {{TRiderStatus::Disqualified, 0}, {TRiderStatus::Classified, 0}, {TRiderStatus::Classified, 0}},
         {{"1", "8", "", "2", ""}, {"2", "3", "", "2", ""}, {"", "5", "", "2", "DSQ"}}},
        {"a place back",
         {{TRiderStatus::Classified, 1}, {TRiderStatus::Classified, 0}, {TRiderStatus::Classified, 0}},
         {{"1", "8", "", "2", ""}, {"2", "5", "", "2", "1 pl. straf"}, {"3", "3", "", "2", ""}}},
    };
    for (const TRedFlagDecisions& test : cases) {
        std::optional<TRaceClassification> result = RedFlagResult(race.grid, 2, {}, {});
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(result->Riders.size(), 3u);
        for (size_t i = 0; i < test.decisions.size(); ++i) {
            result->Riders[i].Status = test.decisions[i].first;
            result->Riders[i].PenaltyPlaces = test.decisions[i].second;
        }
        const TDaySheet sheet = RedFlagSheet({}, *result, 2);
        ASSERT_EQ(sheet.Tables.size(), 1u);
        EXPECT_EQ(sheet.Tables[0].Columns.size(), test.decisions.empty() ? 4 : 5) << test.name;
        EXPECT_EQ(sheet.Tables[0].Rows, test.rows) << test.name;
    }
}
} // namespace
