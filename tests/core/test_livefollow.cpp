// Live entry keeps the chart equal to the list, whatever edits it: random edit scripts (typing at the end,
// corrections, lines removed and inserted, undo and redo, pastes, cuts, a replaced selection, the flag, registration
// switched) on random races, each step compared with a fresh batch build of the same list and times: the chart cell
// by cell, the check's warnings, the lap times, the result sheet and the live snapshot's running order. Scripts the
// random search once found are kept as table rows.

// The oracle first: it must not see the core's functions of the same names.
#include "OracleLapChart.h"

#include "BufferPassingList.h"

#include "files/Settings.h"
#include "live/LiveJson.h"
#include "live/LiveRace.h"
#include "live/LiveSnapshot.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "publish/ResultSheetCsv.h"
#include "race/Race.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace {
constexpr double kSecond = 1.0 / 86400.0;
const QLocale kDutch(QLocale::Dutch, QLocale::Netherlands);

// A race typed into the buffer as the operator types it.
struct TLiveFixture {
    TFixedClock clock{45000.5};
    TBufferPassingList list;
    TFixedTextMeasure measure;
    TSettingsRec settings = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
    TRace race{list, clock, kDutch, measure};

    TLiveFixture() { race.New(); }

    // Types `number` at the very end, a key at a time, and Enter; the caret line is then the new last one.
    std::optional<TConfirmedLine> Type(const QString& number) {
        TypeWithoutEnter(number);
        clock.Advance(20 * kSecond);
        return Enter();
    }
    void TypeWithoutEnter(const QString& number) {
        for (const QChar c : number)
            list.Replace(list.Buffer().End(), list.Buffer().End(), QString(c), TUndoJoin::Typing);
    }
    std::optional<TConfirmedLine> Enter() {
        list.Replace(list.Buffer().End(), list.Buffer().End(), QStringLiteral("\n"), TUndoJoin::Typing);
        return race.ConfirmLine(list.Buffer().End().Line);
    }
    // Replaces the text of line `line` a key at a time, as a correction is typed.
    void Correct(int line, const QString& text) {
        const int length = static_cast<int>(list.Buffer().Line(line).size());
        list.Replace({line, 0}, {line, length}, QString());
        for (int k = 0; k < text.size(); ++k)
            list.Replace({line, k}, {line, k}, QString(text[k]), TUndoJoin::Typing);
    }
};

// The lines a batch build of the list places in live mode: all but the number still being typed at the end.
QStringList PassingLines(const TPassingList& list) {
    QStringList lines = list.AllLines();
    if (!lines.isEmpty() && !list.EndsWithLineBreak())
        lines.removeLast();
    return lines;
}

std::string Describe(const TStringGrid& grid) {
    std::ostringstream out;
    for (int r = 0; r < grid.RowCount(); ++r) {
        for (int c = 0; c < grid.ColCount(); ++c)
            out << (c ? "\t" : "") << grid.Cell(c, r).toStdString();
        out << "\n";
    }
    return out.str();
}

std::string WarningsOf(const std::vector<TPlausibilityWarning>& warnings) {
    std::ostringstream out;
    for (const TPlausibilityWarning& w : warnings)
        out << w.Line << " " << w.StartNumber.toStdString() << " " << w.Code().toStdString() << " "
            << w.Text.toStdString() << "\n";
    return out.str();
}

std::string LapTimesOf(const TRace& race) {
    std::ostringstream out;
    for (const TTimedLap& lap : race.LapTimes())
        out << lap.StartNumber.toStdString() << "/" << lap.Lap << "@" << lap.Row << "=" << lap.Duration << " ";
    return out.str();
}

std::string LivePage(const TRace& race, const TSettingsRec& settings) {
    return LiveRaceJson(ReadLiveRace(race, settings, TLiveOptions{}), 1).toStdString();
}

// What the race shows now against a race built afresh from the same passings and times.
void ExpectFollowsTheList(TLiveFixture& fx, const std::string& script) {
    SCOPED_TRACE(script);
    const QStringList lines = PassingLines(fx.list);

    // The chart against the literal batch build (two empty lines more keep a short list from being left alone).
    TStringGrid expected;
    Oracle::BuildLapChart(expected, QStringList(lines) << QString() << QString(), fx.measure);
    ASSERT_EQ(Describe(fx.race.Grid()), Describe(expected));
    EXPECT_EQ(fx.race.ChartLines(), lines.size());

    // Everything else against a race restored from the same list and times, which builds once from the whole list.
    TTextPassingList freshList;
    TFixedTextMeasure measure;
    TRace fresh{freshList, fx.clock, kDutch, measure};
    TRecoveryState state = fx.race.RecoveryState();
    state.PassingText = lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
    fresh.Restore(state);
    EXPECT_EQ(WarningsOf(fx.race.Check().Warnings()), WarningsOf(fresh.Check().Warnings()));
    EXPECT_EQ(LapTimesOf(fx.race), LapTimesOf(fresh));
    EXPECT_EQ(ResultSheetCsv(fx.race.ResultSheet(fx.settings)).toStdString(),
              ResultSheetCsv(fresh.ResultSheet(fx.settings)).toStdString());
    EXPECT_EQ(LivePage(fx.race, fx.settings), LivePage(fresh, fx.settings));
}

// One random edit of the kinds an operator makes during a race; answers what it did, for the failure message.
std::string RandomEdit(TLiveFixture& fx, std::mt19937& random) {
    static const QStringList kNumbers = {"7", "12", "17", "23", "31", "44", "7A", "7a", "101", "vlag", ""};
    const auto pick = [&random](int n) {
        return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(random));
    };
    const auto number = [&] { return kNumbers[pick(static_cast<int>(kNumbers.size()) - 2)]; };
    const int lines = fx.list.Buffer().LineCount();
    const auto anyLine = [&] { return pick(lines); };
    const auto lineEnd = [&](int line) {
        return TTextPosition{line, static_cast<int>(fx.list.Buffer().Line(line).size())};
    };
    switch (pick(16)) {
    case 0:
    case 1:
    case 2:
    case 3: {
        const QString n = number();
        fx.Type(n);
        return "type " + n.toStdString();
    }
    case 4: {
        const QString n = number();
        fx.TypeWithoutEnter(n);
        return "type without Enter " + n.toStdString();
    }
    case 5: {
        const int line = anyLine();
        const QString n = kNumbers[pick(static_cast<int>(kNumbers.size()))];
        fx.Correct(line, n);
        return "correct line " + std::to_string(line) + " to '" + n.toStdString() + "'";
    }
    case 6: {
        const int line = pick(std::max(fx.list.LineCount(), 1));
        fx.list.RemoveLine(line);
        return "remove line " + std::to_string(line);
    }
    case 7: {
        const int line = anyLine();
        const QString n = number();
        fx.list.Replace(lineEnd(line), lineEnd(line), u'\n' + n);
        return "insert " + n.toStdString() + " after line " + std::to_string(line);
    }
    case 8:
        fx.list.Undo();
        return "undo";
    case 9:
        fx.list.Redo();
        return "redo";
    case 10: {
        const QString text =
            number() + u'\n' + number() + u'\n' + number() + (pick(2) ? QStringLiteral("\n") : QString());
        const TTextPosition at = pick(2) ? fx.list.Buffer().End() : TTextPosition{anyLine(), 0};
        fx.list.Replace(at, at, text);
        return "paste at line " + std::to_string(at.Line) + ": " + text.toStdString();
    }
    case 11: {
        const int a = anyLine();
        const int b = anyLine();
        fx.list.Replace({std::min(a, b), 0}, lineEnd(std::max(a, b)), QString());
        return "cut lines " + std::to_string(std::min(a, b)) + "-" + std::to_string(std::max(a, b));
    }
    case 12: {
        const int a = anyLine();
        const int b = anyLine();
        const QString text = number() + u'\n' + number();
        fx.list.Replace({std::min(a, b), 0}, lineEnd(std::max(a, b)), text);
        return "replace lines " + std::to_string(std::min(a, b)) + "-" + std::to_string(std::max(a, b)) + " by " +
               text.toStdString();
    }
    case 13:
        fx.clock.Advance(5 * kSecond);
        fx.race.InsertFlagLine();
        return "flag";
    case 14:
        fx.race.SwitchRegistration(!fx.race.Registering());
        return fx.race.Registering() ? "registration on" : "registration off";
    default: {
        // Enter at the end of an earlier line: an empty line below it, nothing placed again.
        const int line = anyLine();
        fx.list.Replace(lineEnd(line), lineEnd(line), QStringLiteral("\n"));
        fx.race.ConfirmLine(line + 1);
        return "Enter at the end of line " + std::to_string(line);
    }
    }
}
} // namespace

TEST(LiveFollow, RandomEditScriptsKeepEverythingEqualToABatchBuild) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
        std::mt19937 random(seed);
        TLiveFixture fx;
        if (seed % 2 == 0)
            fx.race.SwitchRegistration(true);
        std::string script = "seed " + std::to_string(seed) + ":";
        for (int step = 0; step < 60; ++step) {
            script += " | " + RandomEdit(fx, random);
            ExpectFollowsTheList(fx, script);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

namespace {
struct TScriptRow {
    const char* name;
    std::function<void(TLiveFixture&)> script;
};
} // namespace

// Operators' sequences that once left the chart behind the list, each ending compared with a batch build.
TEST(LiveFollow, KnownScripts) {
    const auto typeAll = [](TLiveFixture& fx, const QStringList& numbers) {
        for (const QString& n : numbers)
            fx.Type(n);
    };
    const std::vector<TScriptRow> rows = {
        {"a corrected earlier line, then new passings at the end",
         [&](TLiveFixture& fx) {
             typeAll(fx, {"7", "12", "17", "23", "31", "44", "51", "68", "7", "12", "17", "44", "23", "31"});
             fx.Correct(12, "32");
             typeAll(fx, {"23", "31"});
         }},
        {"undo twice, then typing on",
         [&](TLiveFixture& fx) {
             typeAll(fx, {"7", "12", "17", "23"});
             fx.list.Undo();
             fx.list.Undo();
             typeAll(fx, {"17", "23", "31"});
         }},
        {"several lines pasted at the end",
         [&](TLiveFixture& fx) {
             typeAll(fx, {"7", "12"});
             fx.list.Append(QStringLiteral("44\n51\n68\n"));
         }},
        {"the whole list replaced by one number",
         [&](TLiveFixture& fx) {
             typeAll(fx, {"7", "12", "7"});
             fx.list.Replace({0, 0}, fx.list.Buffer().End(), QStringLiteral("23"));
             fx.Enter();
         }},
        {"a line removed above the last confirmed one",
         [&](TLiveFixture& fx) {
             typeAll(fx, {"7", "12", "7", "12"});
             fx.list.RemoveLine(1);
             typeAll(fx, {"7"});
         }},
        {"the flag while a number is being typed",
         [&](TLiveFixture& fx) {
             typeAll(fx, {"7", "12"});
             fx.TypeWithoutEnter(QStringLiteral("7"));
             fx.race.InsertFlagLine();
             typeAll(fx, {"12"});
         }},
        {"a redo that ends the last line again",
         [&](TLiveFixture& fx) {
             typeAll(fx, {"17"});
             fx.TypeWithoutEnter(QStringLiteral("7"));
             fx.Type(QStringLiteral("23"));
             fx.list.Undo();
             fx.list.Redo();
         }},
        {"one rider typed in both letter cases",
         [&](TLiveFixture& fx) {
             typeAll(fx, {"8", "7A", "8", "7a"});
             fx.Correct(1, "7a");
         }},
    };
    for (const TScriptRow& row : rows) {
        TLiveFixture fx;
        fx.race.SwitchRegistration(true);
        row.script(fx);
        ExpectFollowsTheList(fx, row.name);
    }
}

// The paths where a passing is placed and timed exactly once.
TEST(LiveFollow, APassingIsTimedOnlyByItsOwnEnterAtTheEnd) {
    TLiveFixture fx;
    fx.race.SwitchRegistration(true);
    ASSERT_TRUE(fx.Type("7"));
    ASSERT_TRUE(fx.Type("12"));
    const size_t timed = fx.race.TimeList().size();
    // Enter again at the end of a placed line, and at the end of an earlier one: nothing placed or timed again.
    fx.list.Replace({1, 2}, {1, 2}, QStringLiteral("\n"));
    EXPECT_FALSE(fx.race.ConfirmLine(2));
    fx.list.Replace({0, 1}, {0, 1}, QStringLiteral("\n"));
    EXPECT_FALSE(fx.race.ConfirmLine(1));
    // A correction of the last line confirmed with Enter adds no passing.
    fx.Correct(1, "21");
    EXPECT_FALSE(fx.race.ConfirmLine(fx.list.LineCount()));
    EXPECT_EQ(fx.race.TimeList().size(), timed);
    // Pasted lines are placed without a time; the next typed one is timed.
    fx.list.Append(QStringLiteral("44\n51\n"));
    EXPECT_EQ(fx.race.TimeList().size(), timed);
    const std::optional<TConfirmedLine> next = fx.Type("68");
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->Timing);
    EXPECT_EQ(fx.race.TimeList().size(), timed + 1);
    ExpectFollowsTheList(fx, "timed once");
}

// Live mode off: the chart waits for the batch build, and switching on again follows from there.
TEST(LiveFollow, OffTheChartWaitsAndOnItFollowsAgain) {
    TLiveFixture fx;
    fx.Type("7");
    fx.Type("12");
    fx.race.SetLiveMode(false);
    fx.Type("7");
    fx.Correct(0, "9");
    EXPECT_EQ(fx.race.Grid().Cell(1, 1), QString("7"));
    EXPECT_EQ(fx.race.Grid().ColCount(), 2);
    fx.race.ComputeResults(fx.settings);
    fx.race.SetLiveMode(true);
    fx.Type("12");
    ExpectFollowsTheList(fx, "live again");
}
