#include "checks/Plausibility.h"

#include "checks/FlagTrap.h"

#include "model/PassingList.h"
#include "model/TimeList.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr TDateTime kRaceStart = 45424.5;

TDateTime At(double seconds) {
    return kRaceStart + seconds / 86400.0;
}

// Riders "1" .. "riders" passing in turn, `laps` times round.
QStringList InTurn(int riders, int laps) {
    QStringList lines;
    for (int lap = 0; lap < laps; ++lap)
        for (int r = 1; r <= riders; ++r)
            lines << QString::number(r);
    return lines;
}

QStringList Then(QStringList lines, std::initializer_list<const char*> more) {
    for (const char* m : more)
        lines << QString::fromUtf8(m);
    return lines;
}

// A field of ten spread round the track, the leader 1.6 times as fast as the rest, so that he laps the whole
// field every two and a half laps.
QStringList LappingRace(double seconds) {
    std::vector<std::pair<double, int>> passings;
    for (int r = 1; r <= 10; ++r) {
        const double lap = r == 1 ? 65.0 : 100.0 + r;
        const double start = r == 1 ? 0.0 : (r - 2) * 10.0;
        for (double t = start + lap; t <= seconds; t += lap)
            passings.emplace_back(t, r);
    }
    std::sort(passings.begin(), passings.end());
    QStringList lines;
    for (const auto& p : passings)
        lines << QString::number(p.second);
    return lines;
}

std::string Describe(const TPlausibilityWarning& w) {
    return std::to_string(w.Line + 1) + " " + w.Code().toStdString() + " " + w.Text.toStdString();
}

std::vector<std::string> Describe(const std::vector<TPlausibilityWarning>& warnings) {
    std::vector<std::string> out;
    for (const auto& w : warnings)
        out.push_back(Describe(w));
    return out;
}

std::string Last(const std::vector<TPlausibilityWarning>& warnings) {
    return warnings.empty() ? std::string("none") : Describe(warnings.back());
}

TLineTimes TimesOf(const std::vector<TDateTime>& times) {
    return [&times](int line) { return line < int(times.size()) ? times[size_t(line)] : 0.0; };
}

} // namespace

TEST(PlausibilityCheck, PointsOutWhatLooksWrong) {
    const int n = 10;
    struct Case {
        const char* name;
        QStringList lines;
        std::vector<std::string> expected;
    } cases[] = {
        {"three laps of a field in turn", InTurn(n, 3), {}},
        {"typed twice right after itself",
         Then(InTurn(n, 3), {"4", "4"}),
         {"32 DUBBEL Let op: 4 twee keer achter elkaar"}},
        {"typed again one line later",
         Then(InTurn(n, 3), {"4", "5", "4"}),
         {"33 DUBBEL Let op: 4 weer na 1 doorkomst"}},
        {"typed again two lines later",
         Then(InTurn(n, 3), {"4", "5", "6", "4"}),
         {"34 DUBBEL Let op: 4 weer na 2 doorkomsten"}},
        {"flag and empty lines are no passings",
         Then(InTurn(n, 3), {"4", "", "VLAG", "vlag", "4"}),
         {"35 DUBBEL Let op: 4 twee keer achter elkaar"}},
        {"letter case does not make another rider",
         Then(InTurn(n, 3), {"7a", "7A"}),
         {"31 NIEUW Let op: 7a voor het eerst, na 3 ronden van het veld",
          "32 DUBBEL Let op: 7A twee keer achter elkaar"}},
        {"a trailing blank does",
         Then(InTurn(n, 3), {"1", "1 "}),
         {"32 NIEUW Let op: 1  voor het eerst, na 3 ronden van het veld"}},
        {"a number that reads like a placeholder",
         Then(InTurn(n, 3), {"%2", "5", "6", "%2"}),
         {"31 NIEUW Let op: %2 voor het eerst, na 3 ronden van het veld",
          "34 DUBBEL Let op: %2 weer na 2 doorkomsten"}},
        {"a double in the first lap",
         QStringList{"1", "2", "3", "4", "5", "6", "7", "5"},
         {"8 DUBBEL Let op: 5 weer na 2 doorkomsten"}},
        {"a leader lapping the back of the field", LappingRace(1800), {}},
        {"a passing missed and the rider back",
         Then(InTurn(n, 5), {"1", "2", "4", "5", "6", "7", "8", "9", "10", "1", "2", "3"}),
         {"62 GEMIST Let op: 3 pas na 18 doorkomsten terug, gewoonlijk 9"}},
        {"a passing missed in his second lap, judged by the field's laps",
         Then(InTurn(n, 1), {"1", "2", "4", "5", "6", "7", "8", "9", "10", "1", "2", "3"}),
         {"22 GEMIST Let op: 3 pas na 18 doorkomsten terug, gewoonlijk 8"}},
        {"a number new in the first lap is a rider", QStringList{"1", "2", "3", "4", "5", "6"}, {}},
        {"a number first seen after two laps of the field",
         Then(InTurn(n, 2), {"1", "71", "3"}),
         {"22 NIEUW Let op: 71 voor het eerst, na 2 ronden van het veld"}},
        {"a late starter: no longer new once he comes round again",
         Then(InTurn(n, 2), {"1", "71", "2", "3", "4", "5", "6", "7", "8", "9", "10", "1", "71", "2"}),
         {}},
        {"... but not when typed again too soon",
         Then(InTurn(n, 2), {"1", "71", "2", "71"}),
         {"22 NIEUW Let op: 71 voor het eerst, na 2 ronden van het veld", "24 DUBBEL Let op: 71 weer na 1 doorkomst"}},
        {"the flag typed after the leader",
         {"1", "2", "3", "1", "2", "3", "1", "vlag", "2", "3"},
         {"7 VLAG Let op: vlag na 1 getypt? 1 telt niet als gefinisht"}},
        {"... is pointed out at once",
         {"1", "2", "3", "1", "2", "3", "1", "vlag"},
         {"7 VLAG Let op: vlag na 1 getypt? 1 telt niet als gefinisht"}},
        {"the flag before the leader", {"1", "2", "3", "1", "2", "3", "vlag", "1", "2", "3"}, {}},
        {"the flag after the last of the leading lap", {"1", "2", "3", "1", "2", "3", "vlag"}, {}},
        {"the flag after two riders of the leading lap count, seen once one passed after it",
         {"1", "2", "3", "1", "2", "3", "1", "2", "vlag", "3"},
         {"7 VLAG Let op: vlag na 1 getypt? 1 telt niet als gefinisht",
          "8 VLAG Let op: vlag na 2 getypt? 2 telt niet als gefinisht"}},
        {"the leader passing after the flag takes it back",
         {"1", "2", "3", "1", "2", "3", "1", "vlag", "2", "3", "1"},
         {}},
        {"a later flag counts, as in the result",
         {"1", "2", "3", "1", "vlag", "2", "3", "1", "vlag", "2", "3"},
         {"8 VLAG Let op: vlag na 1 getypt? 1 telt niet als gefinisht"}},
        {"a line already pointed out keeps its own warning",
         {"1", "2", "3", "1", "2", "3", "1", "1", "vlag", "2", "3"},
         {"8 DUBBEL Let op: 1 twee keer achter elkaar"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(CheckPassingList(TStringListLines(c.lines))), c.expected) << c.name;
}

TEST(PlausibilityCheck, TheShareFollowsTheRidersStillRacing) {
    // Twenty riders for three laps, then fourteen give up and six ride on. Until the field's gaps have taken in
    // the smaller field, its first two laps are still measured against the twenty; after that, a gap of five is
    // the six-rider field going round.
    QStringList lines = InTurn(20, 3);
    for (int lap = 0; lap < 20; ++lap)
        lines << InTurn(6, 1);
    const auto warnings = CheckPassingList(TStringListLines(lines));
    for (const auto& w : warnings)
        EXPECT_LT(w.Line, 60 + 3 * 6) << Describe(w);
    // 1 back after 2 to 5 (6 not seen this time) would be too soon for twenty, not for six.
    lines = Then(lines, {"1", "2", "3", "4", "5", "1"});
    EXPECT_EQ(Last(CheckPassingList(TStringListLines(lines))), Last(warnings));
    lines = Then(lines, {"2", "1"}); // after one other: too soon even for six
    EXPECT_EQ(Last(CheckPassingList(TStringListLines(lines))),
              std::to_string(lines.size()) + " DUBBEL Let op: 1 weer na 1 doorkomst");
}

TEST(PlausibilityCheck, LapsAreJudgedByTimeWhenTimesAreKnown) {
    // Ten riders in turn, a minute a lap, for seven laps; rider 4's fifth lap (line 44) comes after three laps of
    // a minute and takes `seconds`, or that passing was not typed (0). The laps after it keep their minute.
    struct TTimedLines {
        QStringList lines;
        std::vector<TDateTime> times;
    };
    auto race = [](double seconds) {
        TTimedLines race;
        for (int lap = 1; lap <= 7; ++lap)
            for (int r = 1; r <= 10; ++r) {
                if (r == 4 && lap == 5 && seconds == 0)
                    continue;
                race.lines << QString::number(r);
                race.times.push_back(At(lap * 60.0 + r + (r == 4 && lap >= 5 && seconds > 0 ? seconds - 60 : 0.0)));
            }
        return race;
    };
    struct Case {
        const char* name;
        double seconds;
        std::vector<std::string> timed;
        std::vector<std::string> untimed;
    } cases[] = {
        {"an ordinary lap", 60, {}, {}},
        {"a slow lap after a fall", 85, {}, {}},
        {"a lap far too short", 30, {"44 SNEL Let op: 4 ronde van 0:30.000, gewoonlijk 1:00.000"}, {}},
        {"just not too short", 36.5, {}, {}},
        {"a passing missed",
         0,
         {"53 GEMIST Let op: 4 pas na 2:00.000 terug, gewoonlijk 1:00.000"},
         {"53 GEMIST Let op: 4 pas na 18 doorkomsten terug, gewoonlijk 9"}},
    };
    for (const Case& c : cases) {
        const TTimedLines r = race(c.seconds);
        EXPECT_EQ(Describe(CheckPassingList(TStringListLines(r.lines), {}, {}, TimesOf(r.times))), c.timed) << c.name;
        EXPECT_EQ(Describe(CheckPassingList(TStringListLines(r.lines))), c.untimed) << c.name;
    }
    // A passing typed without a time: the next lap is measured from nothing, not from the passing before it, which
    // would make it two laps long and a miss.
    TTimedLines untimed = race(60);
    untimed.times[43] = 0;
    EXPECT_EQ(Describe(CheckPassingList(TStringListLines(untimed.lines), {}, {}, TimesOf(untimed.times))),
              std::vector<std::string>{});
    TPlausibilityLimits off;
    off.CheckShortLap = off.CheckMissed = false;
    for (const double seconds : {30.0, 0.0}) {
        const TTimedLines r = race(seconds);
        EXPECT_TRUE(CheckPassingList(TStringListLines(r.lines), off, {}, TimesOf(r.times)).empty()) << seconds;
    }
}

TEST(PlausibilityCheck, NumbersNotOnTheEntryList) {
    const QStringList lines = Then(InTurn(3, 2), {"12a", "12A", "x"});
    const TEntryFilter entered =
        EntryFilterFromNumbers({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("12A")});
    TPlausibilityLimits onlyEntries;
    onlyEntries.CheckTooSoon = onlyEntries.CheckMissed = onlyEntries.CheckShortLap = false;
    EXPECT_EQ(Describe(CheckPassingList(TStringListLines(lines), onlyEntries, entered)),
              std::vector<std::string>{"9 ONBEKEND Onbekend startnummer: x"});
    // An unknown number is named unknown once, at his first passing; typed twice it is a double after that.
    const QStringList twice = Then(InTurn(10, 3), {"71", "71"});
    const auto warnings = CheckPassingList(TStringListLines(twice), {}, EntryFilterFromNumbers({"1", "2"}));
    ASSERT_EQ(warnings.size(), 10u);
    EXPECT_EQ(Describe({warnings.end() - 2, warnings.end()}),
              (std::vector<std::string>{"31 ONBEKEND Onbekend startnummer: 71",
                                        "32 DUBBEL Let op: 71 twee keer achter elkaar"}));
    // A number on the list is no new one, however late it comes; off the list it is unknown rather than new.
    const QStringList late = Then(InTurn(10, 3), {"71"});
    QSet<QString> field{"71"};
    for (int r = 1; r <= 10; ++r)
        field.insert(QString::number(r));
    EXPECT_TRUE(CheckPassingList(TStringListLines(late), {}, EntryFilterFromNumbers(field)).empty());
    EXPECT_EQ(Describe(CheckPassingList(TStringListLines(late), {}, EntryFilterFromNumbers({"1"}))).back(),
              "31 ONBEKEND Onbekend startnummer: 71");
}

TEST(PlausibilityCheck, LineByLineAsTheWholeList) {
    std::mt19937 random(77);
    QStringList lines;
    std::vector<TDateTime> times;
    for (int i = 0; i < 3000; ++i) {
        const int r = std::uniform_int_distribution<int>(1, 25)(random);
        lines << (i % 97 == 0 ? QStringLiteral("vlag") : i % 89 == 0 ? QString() : QString::number(r));
        times.push_back(i % 5 == 0 ? 0.0 : At(i * 4.0));
    }
    const TStringListLines source(lines);
    const auto whole = CheckPassingList(source, {}, EntryFilterFromNumbers({"1", "2", "3"}), TimesOf(times));
    ASSERT_GT(whole.size(), 100u);

    TPlausibilityCheck check;
    check.SetEntryList(EntryFilterFromNumbers({"1", "2", "3"}));
    for (int i = 0; i < lines.size(); ++i) {
        const TPlausibilityWarning* w = check.ConfirmLine(source, i, times[size_t(i)]);
        const TPlausibilityWarning* expected = nullptr;
        for (const auto& x : whole)
            if (x.Line == i)
                expected = &x;
        ASSERT_EQ(w != nullptr, expected != nullptr) << i;
        if (w) {
            ASSERT_EQ(Describe(*w), Describe(*expected));
        }
    }
    EXPECT_EQ(Describe(check.Warnings()), Describe(whole));
    EXPECT_EQ(check.ConfirmLine(source, 5, times[5]), check.WarningAt(5)) << "a line confirmed again";

    // An edit high up: the check starts again and answers for the list as it now is.
    QStringList edited = lines;
    edited[100] = QStringLiteral("3");
    edited.insert(200, QStringLiteral("3"));
    std::vector<TDateTime> editedTimes = times;
    editedTimes.insert(editedTimes.begin() + 200, 0.0);
    const TStringListLines editedSource(edited);
    check.InvalidateFrom(100);
    EXPECT_EQ(check.LinesChecked(), 0);
    check.CheckThrough(editedSource, int(edited.size()) - 1, TimesOf(editedTimes));
    EXPECT_EQ(
        Describe(check.Warnings()),
        Describe(CheckPassingList(editedSource, {}, EntryFilterFromNumbers({"1", "2", "3"}), TimesOf(editedTimes))));
    // Typing on the line after the last one checked changes nothing checked.
    const int checked = check.LinesChecked();
    check.InvalidateFrom(checked);
    EXPECT_EQ(check.LinesChecked(), checked);
}

TEST(PlausibilityCheck, ALateStartersNewNumberIsTakenBackAsHeComesRoundAgain) {
    // 71 first seen after two laps of ten (line 22), then again a lap later (line 33).
    const QStringList lines =
        Then(InTurn(10, 2), {"1", "71", "2", "3", "4", "5", "6", "7", "8", "9", "10", "1", "71", "2"});
    const TStringListLines source(lines);
    TPlausibilityCheck check;
    for (int i = 0; i < 32; ++i)
        check.ConfirmLine(source, i);
    ASSERT_NE(check.WarningAt(21), nullptr);
    EXPECT_EQ(check.WarningAt(21)->Kind, TWarningKind::New);
    const int changes = check.EarlierWarningChanges();
    EXPECT_EQ(check.ConfirmLine(source, 32), nullptr);
    // The earlier line changed, and says so, so that a window showing its mark takes it away.
    EXPECT_EQ(check.EarlierWarningChanges(), changes + 1);
    EXPECT_EQ(check.WarningAt(21), nullptr);
    EXPECT_TRUE(check.Warnings().empty());
    EXPECT_EQ(check.ConfirmLine(source, 33), nullptr);
    EXPECT_EQ(check.EarlierWarningChanges(), changes + 1);
}

TEST(LineTimesFromTimeList, OnlyTimesThatStillBelongToTheirLine) {
    const QStringList lines{"5", "12", "vlag", "7", "8"};
    auto rec = [](double seconds, qint32 line, qint32 lap) { return TDataRec{At(seconds), 0, line, lap}; };
    // Lines 0 and 4 keep their times. Line 1 was corrected to 12 since it was timed as 21, line 2 is the flag,
    // line 3 has a placeholder made when registration was switched off; the other 8s name a line that is gone,
    // have no record or no time.
    const TTimeList list{
        {"5", rec(60, 0, 1)}, {"21", rec(61, 1, 1)},        {"vlag", rec(62, 2, 0)},
        {"7", rec(63, 3, 0)}, {"8", rec(64, 4, 1)},         {"8", rec(65, 9, 2)},
        {"8", std::nullopt},  {"8", TDataRec{-1, 0, 4, 2}}, {"8", TDataRec{0, 0, 4, 2}},
    };
    const std::vector<TDateTime> expected{At(60), 0, 0, 0, At(64)};
    EXPECT_EQ(LineTimesFromTimeList(list, TStringListLines(lines)), expected);
}

TEST(PlausibilityLimits, KeptWithThePreferences) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("kalvitor.ini"));
    TPlausibilityLimits changed;
    changed.CheckTooSoon = false;
    changed.TooSoonShare = 0.5;
    changed.ShortLapShare = 0.7;
    changed.CheckMissed = false;
    changed.MissedFactor = 2.25;
    changed.UsualFrom = 5;
    {
        QSettings settings(path, QSettings::IniFormat);
        EXPECT_EQ(LoadPlausibilityLimits(settings), TPlausibilityLimits{}) << "nothing stored: the defaults";
        SavePlausibilityLimits(settings, changed);
    }
    QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(LoadPlausibilityLimits(settings), changed);

    // Values someone typed into the file by hand: each bad one falls back to its default alone.
    struct Case {
        const char* key;
        const char* value;
    } bad[] = {
        {"CheckTooSoon", "maybe"}, {"TooSoonShare", "-0.1"}, {"TooSoonShare", "nan"}, {"ShortLapShare", "1.5"},
        {"MissedFactor", "1"},     {"MissedFactor", "1e9"},  {"UsualFrom", "0"},      {"UsualFrom", "2.5"},
        {"UsualFrom", "abc"},      {"ShortLapShare", "inf"},
    };
    for (const Case& c : bad) {
        QSettings s(path, QSettings::IniFormat);
        SavePlausibilityLimits(s, changed);
        s.setValue(QStringLiteral("Plausibility/") + c.key, QString::fromLatin1(c.value));
        const TPlausibilityLimits read = LoadPlausibilityLimits(s);
        TPlausibilityLimits expected = changed;
        const TPlausibilityLimits defaults;
        const std::string key = c.key;
        if (key == "CheckTooSoon")
            expected.CheckTooSoon = defaults.CheckTooSoon;
        else if (key == "TooSoonShare")
            expected.TooSoonShare = defaults.TooSoonShare;
        else if (key == "ShortLapShare")
            expected.ShortLapShare = defaults.ShortLapShare;
        else if (key == "MissedFactor")
            expected.MissedFactor = defaults.MissedFactor;
        else
            expected.UsualFrom = defaults.UsualFrom;
        EXPECT_EQ(read, expected) << c.key << "=" << c.value;
    }
}

TEST(CheckReportText, OneTabSeparatedLinePerWarning) {
    const QStringList lines = Then(InTurn(10, 3), {"4", "4", "x"});
    const auto warnings = CheckPassingList(TStringListLines(lines), {}, EntryFilterFromNumbers({"4"}));
    ASSERT_EQ(warnings.size(), 11u); // the nine riders not on the list, once each, the double 4 and x
    EXPECT_EQ(CheckReportText({warnings.end() - 2, warnings.end()}).toStdString(),
              "32\t4\tDUBBEL\tLet op: 4 twee keer achter elkaar\r\n"
              "33\tx\tONBEKEND\tOnbekend startnummer: x\r\n");
    EXPECT_EQ(CheckReportText({}), QString());
}

// --- Realistic races with planted errors ---

namespace {

struct TShape {
    const char* name;
    int riders;
    double lapMin, lapMax; // seconds: each rider's own pace lies between
    double raceMinutes;
    double lateShare;         // riders starting one to three laps late
    double dropShare;         // riders giving up during the race
    double lapSpread = 0.015; // lap to lap, as a share of the rider's pace
    double slowChance = 0.03; // a lap lost in a fall, up to slowMax times his pace
    double slowMax = 1.4;
};

struct TRaceLine {
    QString text;
    double seconds = 0; // when the operator pressed Enter
    int rider = -1;     // -1: the flag
};

// Riders of different pace (so the fast ones lap the slow ones), a lap-to-lap spread and now and then a slow
// lap after a fall, some starting late or giving up, the operator typing each passing up to a second after it
// (so riders close together come in either order), the flag once the time is up and every rider still going
// once more after it. One rider in ten has a letter, typed in either case.
std::vector<TRaceLine> MakeRace(const TShape& shape, unsigned seed) {
    std::mt19937 random(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto chance = [&](double p) { return uniform(0, 1) < p; };
    std::normal_distribution<double> spread(0.0, shape.lapSpread);

    std::vector<int> numbers(999);
    for (int i = 0; i < 999; ++i)
        numbers[size_t(i)] = i + 1;
    std::shuffle(numbers.begin(), numbers.end(), random);
    const double flagTime = shape.raceMinutes * 60;

    std::vector<TRaceLine> lines;
    for (int r = 0; r < shape.riders; ++r) {
        const QString name = QString::number(numbers[size_t(r)]) + (r % 10 == 3 ? QStringLiteral("a") : QString());
        const double pace = uniform(shape.lapMin, shape.lapMax);
        double t = chance(shape.lateShare) ? pace * uniform(1, 3) : uniform(0, 3);
        const int givesUpAfter = chance(shape.dropShare) ? int(uniform(3, flagTime / pace)) : -1;
        for (int lap = 1;; ++lap) {
            if (givesUpAfter >= 0 && lap > givesUpAfter)
                break;
            t += pace * (1 + spread(random)) * (chance(shape.slowChance) ? uniform(1.1, shape.slowMax) : 1.0);
            const QString typed = name.endsWith(u'a') && chance(0.5) ? name.toUpper() : name;
            lines.push_back({typed, t + uniform(0, 1.0), r});
            if (t > flagTime)
                break;
        }
    }
    std::sort(lines.begin(), lines.end(), [](const TRaceLine& a, const TRaceLine& b) { return a.seconds < b.seconds; });
    const auto after =
        std::find_if(lines.begin(), lines.end(), [&](const TRaceLine& l) { return l.seconds > flagTime; });
    lines.insert(after, {QStringLiteral("VLAG"), flagTime, -1});
    return lines;
}

struct TPlantedRace {
    QStringList lines;
    std::vector<TDateTime> times;
    std::map<int, TWarningKind> expected; // line -> the warning it must carry
    int doubles = 0;
    int missed = 0;
};

// The race with operator errors planted before the flag, each on a rider with a few laps behind him and none
// planted on him in his last few laps: a number typed again right after itself or one or two lines later, and a
// passing left out (to be pointed out where the rider is back).
TPlantedRace Plant(const std::vector<TRaceLine>& race, double rate, int usualFrom, unsigned seed) {
    std::mt19937 random(seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    const int flagLine =
        int(std::find_if(race.begin(), race.end(), [](const TRaceLine& l) { return l.rider < 0; }) - race.begin());
    std::vector<int> nextOfRider(race.size(), -1);
    std::map<int, int> later;
    for (int i = int(race.size()) - 1; i >= 0; --i)
        if (race[size_t(i)].rider >= 0) {
            const auto it = later.find(race[size_t(i)].rider);
            nextOfRider[size_t(i)] = it == later.end() ? -1 : it->second;
            later[race[size_t(i)].rider] = i;
        }

    TPlantedRace out;
    std::map<int, int> laps, lastPlanted;
    std::map<int, bool> missedBefore;
    int lastPlantLine = -100;
    struct {
        int rider = -1;
        QString text;
        int after = 0; // other lines still to come first
    } pendingDouble;
    auto append = [&](const QString& text, double seconds) {
        out.lines << text;
        out.times.push_back(At(seconds));
    };
    for (int i = 0; i < int(race.size()); ++i) {
        const TRaceLine& line = race[size_t(i)];
        const int r = line.rider;
        if (r >= 0) {
            ++laps[r];
            const int next = nextOfRider[size_t(i)];
            const bool eligible = i < flagLine && pendingDouble.rider < 0 && laps[r] >= usualFrom + 3 &&
                                  laps[r] - lastPlanted[r] >= 6 && i - lastPlantLine >= 4 && !missedBefore[r];
            if (eligible && chance(rate)) {
                lastPlanted[r] = laps[r];
                lastPlantLine = i;
                if (chance(0.4) && next >= 0 && next < flagLine) {
                    missedBefore[r] = true; // left out: pointed out at his next passing
                    ++out.missed;
                    continue;
                }
                const int after = std::uniform_int_distribution<int>(0, 2)(random);
                bool clear = true; // only other riders' passings in between
                for (int k = 1; k <= after; ++k)
                    clear = clear && i + k < flagLine && race[size_t(i + k)].rider != r;
                if (clear)
                    pendingDouble = {r, line.text, after + 1};
            }
            if (missedBefore[r]) {
                out.expected[int(out.lines.size())] = TWarningKind::Missed;
                missedBefore[r] = false;
            }
        }
        append(line.text, line.seconds);
        if (pendingDouble.rider >= 0 && --pendingDouble.after == 0) {
            out.expected[int(out.lines.size())] = TWarningKind::TooSoon;
            append(pendingDouble.text, line.seconds + 0.3);
            ++out.doubles;
            pendingDouble.rider = -1;
        }
    }
    return out;
}

QStringList LinesOf(const std::vector<TRaceLine>& race) {
    QStringList lines;
    for (const auto& l : race)
        lines << l.text;
    return lines;
}

std::vector<TDateTime> TimesOf(const std::vector<TRaceLine>& race) {
    std::vector<TDateTime> times;
    for (const auto& l : race)
        times.push_back(At(l.seconds));
    return times;
}

int RiderLines(const QStringList& lines) {
    return int(
        std::count_if(lines.begin(), lines.end(), [](const QString& s) { return !s.isEmpty() && !IsFlagLine(s); }));
}

} // namespace

TEST(PlausibilityCheck, CatchesPlantedErrorsInRealisticRaces) {
    const TShape shapes[] = {
        {"club heat", 20, 100, 130, 20, 0.05, 0.05},
        {"motocross", 40, 120, 170, 30, 0.05, 0.1},
        {"mixed classes", 30, 90, 190, 30, 0.1, 0.1},
        {"big field", 80, 100, 150, 40, 0.05, 0.1},
        {"small field", 12, 60, 80, 30, 0.0, 0.05},
        {"endurance", 60, 60, 90, 180, 0.1, 0.15},
        {"rough track", 30, 100, 160, 30, 0.05, 0.1, 0.05, 0.1, 1.5},
    };
    const TPlausibilityLimits limits;
    int allPlanted = 0, allCaught = 0, allCleanFlags = 0, allCleanLines = 0, allStrayFlags = 0, allPlantedLines = 0;
    for (const TShape& shape : shapes) {
        int planted = 0, caught = 0, cleanFlags = 0, cleanLines = 0, strayFlags = 0, plantedLines = 0, doubles = 0,
            missed = 0;
        std::map<std::string, int> cleanKinds;
        for (unsigned seed = 1; seed <= 12; ++seed) {
            const std::vector<TRaceLine> race = MakeRace(shape, seed);
            const TPlantedRace withErrors = Plant(race, 1.0 / 40, limits.UsualFrom, seed * 7919);
            doubles += withErrors.doubles;
            missed += withErrors.missed;
            for (const bool timed : {false, true}) {
                const QStringList clean = LinesOf(race);
                const std::vector<TDateTime> cleanTimes = TimesOf(race);
                const auto onClean =
                    CheckPassingList(TStringListLines(clean), limits, {}, timed ? TimesOf(cleanTimes) : TLineTimes());
                cleanFlags += int(onClean.size());
                for (const auto& w : onClean)
                    ++cleanKinds[w.Code().toStdString()];
                cleanLines += RiderLines(clean);

                const auto found = CheckPassingList(TStringListLines(withErrors.lines), limits, {},
                                                    timed ? TimesOf(withErrors.times) : TLineTimes());
                plantedLines += RiderLines(withErrors.lines);
                std::map<int, TWarningKind> flagged;
                for (const auto& w : found)
                    flagged[w.Line] = w.Kind;
                for (const auto& [line, kind] : withErrors.expected) {
                    ++planted;
                    const auto it = flagged.find(line);
                    const bool hit = it != flagged.end() && it->second == kind;
                    caught += hit;
                    EXPECT_TRUE(hit) << shape.name << ", seed " << seed << (timed ? ", timed" : "") << ": line "
                                     << line + 1 << " " << withErrors.lines[line].toStdString() << " should be "
                                     << WarningCode(kind).toStdString() << ", is "
                                     << (it == flagged.end() ? "not flagged" : WarningCode(it->second).toStdString());
                }
                for (const auto& w : found)
                    strayFlags += !withErrors.expected.count(w.Line);
            }
        }
        // "At most a few lines in a hundred": the measured rates are far below; they are printed for the record.
        const double cleanRate = 100.0 * cleanFlags / cleanLines;
        const double strayRate = 100.0 * strayFlags / plantedLines;
        std::printf("%-14s %3d doubles, %3d missed planted; caught %d of %d; flagged on clean races: %.2f per 100 "
                    "lines (%d of %d); beside the planted errors: %.2f per 100 lines\n",
                    shape.name, doubles, missed, caught, planted, cleanRate, cleanFlags, cleanLines, strayRate);
        for (const auto& [code, count] : cleanKinds)
            std::printf("%16s%d %s on clean races\n", "", count, code.c_str());
        EXPECT_GE(doubles, 10) << shape.name;
        EXPECT_GE(missed, 5) << shape.name;
        EXPECT_LE(cleanRate, 2.0) << shape.name;
        EXPECT_LE(strayRate, 2.0) << shape.name;
        allPlanted += planted;
        allCaught += caught;
        allCleanFlags += cleanFlags;
        allCleanLines += cleanLines;
        allStrayFlags += strayFlags;
        allPlantedLines += plantedLines;
    }
    std::printf("all races: caught %d of %d planted errors; %.3f per 100 lines flagged on clean races, %.3f beside "
                "planted errors\n",
                allCaught, allPlanted, 100.0 * allCleanFlags / allCleanLines, 100.0 * allStrayFlags / allPlantedLines);
    RecordProperty("false_flags_per_100_clean_lines", std::to_string(100.0 * allCleanFlags / allCleanLines));
}

namespace {

struct TEarlyPlanted {
    QStringList lines;
    std::vector<TDateTime> times;
    std::map<int, TWarningKind> expected; // line -> the warning it must carry
};

// The race with two kinds of error that show early: a passing left out in a rider's second to fourth lap, and a
// rider's passing typed as a number nobody rides, once the field has gone round three times.
TEarlyPlanted PlantEarly(const std::vector<TRaceLine>& race, int riders, unsigned seed) {
    std::mt19937 random(seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    const int flagLine =
        int(std::find_if(race.begin(), race.end(), [](const TRaceLine& l) { return l.rider < 0; }) - race.begin());
    std::vector<int> nextOfRider(race.size(), -1);
    std::map<int, int> later;
    for (int i = int(race.size()) - 1; i >= 0; --i)
        if (race[size_t(i)].rider >= 0) {
            const auto it = later.find(race[size_t(i)].rider);
            nextOfRider[size_t(i)] = it == later.end() ? -1 : it->second;
            later[race[size_t(i)].rider] = i;
        }
    TEarlyPlanted out;
    std::map<int, int> laps;
    std::map<int, bool> planted, missedBefore;
    int lastPlantLine = -100, fresh = 0;
    for (int i = 0; i < int(race.size()); ++i) {
        const TRaceLine& line = race[size_t(i)];
        const int r = line.rider;
        QString text = line.text;
        if (r >= 0) {
            ++laps[r];
            const int next = nextOfRider[size_t(i)];
            const bool free = i < flagLine && !planted[r] && i - lastPlantLine >= 4 && next >= 0 && next < flagLine;
            if (free && laps[r] >= 2 && laps[r] <= 4 && chance(0.15)) {
                planted[r] = missedBefore[r] = true;
                lastPlantLine = i;
                continue;
            }
            if (free && i >= 3 * riders && chance(1.0 / 50)) {
                planted[r] = true;
                lastPlantLine = i;
                text = QString::number(1000 + fresh++);
                out.expected[int(out.lines.size())] = TWarningKind::New;
            } else if (missedBefore[r]) {
                out.expected[int(out.lines.size())] = TWarningKind::Missed;
                missedBefore[r] = false;
            }
        }
        out.lines << text;
        out.times.push_back(At(line.seconds));
    }
    return out;
}

QSet<QString> NumbersOf(const std::vector<TRaceLine>& race) {
    QSet<QString> numbers;
    for (const auto& l : race)
        if (l.rider >= 0)
            numbers.insert(l.text);
    return numbers;
}

} // namespace

TEST(PlausibilityCheck, EarlyMissesAndNewNumbersInRealisticRaces) {
    const TShape shapes[] = {
        {"club heat", 20, 100, 130, 20, 0.05, 0.05},
        {"motocross", 40, 120, 170, 30, 0.05, 0.1},
        {"mixed classes", 30, 90, 190, 30, 0.1, 0.1},
        {"big field", 80, 100, 150, 40, 0.05, 0.1},
        {"small field", 12, 60, 80, 30, 0.0, 0.05},
        {"endurance", 60, 60, 90, 180, 0.1, 0.15},
        {"rough track", 30, 100, 160, 30, 0.05, 0.1, 0.05, 0.1, 1.5},
        {"no late starters", 30, 100, 160, 30, 0.0, 0.1},
    };
    const TPlausibilityLimits limits;
    for (const TShape& shape : shapes) {
        std::map<TWarningKind, int> planted, caught;
        int cleanLines = 0, cleanFlags = 0, cleanFlagsWithList = 0, cleanNew = 0, traps = 0, trapsCaught = 0;
        for (unsigned seed = 1; seed <= 12; ++seed) {
            const std::vector<TRaceLine> race = MakeRace(shape, seed);
            const TEarlyPlanted withErrors = PlantEarly(race, shape.riders, seed * 104729);
            const TEntryFilter entered = EntryFilterFromNumbers(NumbersOf(race));
            // The flag typed after the leader it came with: the flag line moved to just after the leader's first
            // passing behind it (the first to complete one lap more than anyone before the flag).
            {
                QStringList lines = LinesOf(race);
                const int flag = int(lines.indexOf(QStringLiteral("VLAG")));
                std::map<int, int> laps;
                int most = 0;
                for (int i = 0; i < flag; ++i)
                    most = std::max(most, ++laps[race[size_t(i)].rider]);
                int leader = flag + 1;
                while (leader < lines.size() && laps[race[size_t(leader)].rider] != most)
                    ++leader;
                if (leader < lines.size()) {
                    lines.move(flag, leader);
                    ++traps;
                    const auto found = CheckPassingList(TStringListLines(lines), limits);
                    trapsCaught += std::any_of(found.begin(), found.end(), [&](const TPlausibilityWarning& w) {
                        return w.Line == leader - 1 && w.Kind == TWarningKind::FlagTrap;
                    });
                }
            }
            for (const bool timed : {false, true}) {
                const QStringList clean = LinesOf(race);
                const std::vector<TDateTime> cleanTimes = TimesOf(race);
                const TLineTimes times = timed ? TimesOf(cleanTimes) : TLineTimes();
                const auto onClean = CheckPassingList(TStringListLines(clean), limits, {}, times);
                cleanLines += RiderLines(clean);
                cleanFlags += int(onClean.size());
                cleanNew += int(std::count_if(onClean.begin(), onClean.end(),
                                              [](const auto& w) { return w.Kind == TWarningKind::New; }));
                cleanFlagsWithList += int(CheckPassingList(TStringListLines(clean), limits, entered, times).size());

                const auto found = CheckPassingList(TStringListLines(withErrors.lines), limits, {},
                                                    timed ? TimesOf(withErrors.times) : TLineTimes());
                std::map<int, TWarningKind> flagged;
                for (const auto& w : found)
                    flagged[w.Line] = w.Kind;
                for (const auto& [line, kind] : withErrors.expected) {
                    ++planted[kind];
                    const auto it = flagged.find(line);
                    caught[kind] += it != flagged.end() && it->second == kind;
                }
            }
        }
        const double rate = 100.0 * cleanFlags / cleanLines;
        const double rateWithList = 100.0 * cleanFlagsWithList / cleanLines;
        std::printf("%-16s early misses caught %3d of %3d, new numbers %3d of %3d, flag after the leader %2d of %2d; "
                    "on clean races %.2f per 100 lines (%d of them NIEUW), with an entry list %.2f\n",
                    shape.name, caught[TWarningKind::Missed], planted[TWarningKind::Missed], caught[TWarningKind::New],
                    planted[TWarningKind::New], trapsCaught, traps, rate, cleanNew, rateWithList);
        EXPECT_EQ(trapsCaught, traps) << shape.name;
        EXPECT_GE(traps, 10) << shape.name;
        // Every mistyped number is new to the race; a late starter is too, until he comes round again.
        EXPECT_EQ(caught[TWarningKind::New], planted[TWarningKind::New]) << shape.name;
        EXPECT_GE(planted[TWarningKind::New], 10) << shape.name;
        EXPECT_GE(caught[TWarningKind::Missed] * 2, planted[TWarningKind::Missed]) << shape.name;
        EXPECT_GE(planted[TWarningKind::Missed], 10) << shape.name;
        EXPECT_LT(rateWithList, 0.5) << shape.name;
        EXPECT_LT(rate, 0.5) << shape.name;
    }
}

namespace {
// The text after a replacement, the lines joined by line breaks as the text box keeps them.
QString Applied(const QStringList& textLines, const TTextReplacement& edit) {
    const auto offset = [&](TTextPosition at) {
        qsizetype o = 0;
        for (int i = 0; i < at.Line; ++i)
            o += textLines[i].size() + 1;
        return o + at.Column;
    };
    QString text = textLines.join(u'\n');
    return text.replace(offset(edit.From), offset(edit.To) - offset(edit.From), edit.Text);
}
} // namespace

TEST(MoveFlagBeforeEdit, TheFlagGoesBeforeThePassingInOneEdit) {
    struct Case {
        const char* name;
        QStringList textLines;
        int passing, flag;
        std::optional<QString> expected;
    } cases[] = {
        {"right after it", {"1", "2", "1", "VLAG", "2"}, 2, 3, QString("1\n2\nVLAG\n1\n2")},
        {"a few lines after it", {"1", "2", "1", "2", "vlag", "3"}, 2, 4, QString("1\n2\nvlag\n1\n2\n3")},
        {"the flag last, with a final break", {"1", "2", "1", "vlag", ""}, 2, 3, QString("1\n2\nvlag\n1\n")},
        {"no flag there any more", {"1", "2", "1", "3"}, 2, 3, std::nullopt},
        {"the flag before the passing", {"vlag", "1"}, 1, 0, std::nullopt},
        {"no passing there", {"1", "", "vlag"}, 1, 2, std::nullopt},
        {"beyond the list", {"1", "vlag"}, 0, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<TTextReplacement> edit = MoveFlagBeforeEdit(c.textLines, c.passing, c.flag);
        ASSERT_EQ(edit.has_value(), c.expected.has_value()) << c.name;
        if (edit) {
            EXPECT_EQ(Applied(c.textLines, *edit), *c.expected) << c.name;
        }
    }
}
