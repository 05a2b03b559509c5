// What the live pages get of a race: the snapshot's JSON (running order per class, gaps, the flag, who finished,
// lines the check points at, hidden names, provisional until determined), the speaker's passings and the chart part.

#include "live/LiveRace.h"
#include "live/LiveSnapshot.h"

#include "files/Settings.h"
#include "model/EntryList.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "publish/ResultSheetHtml.h"
#include "race/Race.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// Readable failures.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
// QJsonDocument can only hold an array or an object, so the value is wrapped in a one-element
// array: a bare "5" prints as ["5"].
void PrintTo(const QJsonValue& value, std::ostream* out) {
    *out << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}
void PrintTo(const QJsonArray& value, std::ostream* out) {
    *out << QJsonDocument(value).toJson(QJsonDocument::Compact).toStdString();
}

namespace {
// The clock counts in days, so one second is 1/86400 of a unit, and Advance(60 * kSecond) moves it
// one minute.
constexpr double kSecond = 1.0 / 86400.0;
// The race formats with this locale, which is why the expected texts are Dutch ("+1 ronde",
// "Uitslag").
const QLocale kDutch(QLocale::Dutch, QLocale::Netherlands);

// Members initialise in declaration order, so race must stay declared after passingList, clock and
// measure, which it takes by reference; moved above them, it would be bound to objects not yet
// constructed.
struct TLiveFixture {
    // The clock only moves through Advance in Type, so every passing time is this start plus the
    // scripted gaps, and the same script always gives the same gaps and lap times.
    TFixedClock clock{45000.5};
    TTextPassingList passingList;
    TFixedTextMeasure measure;
    TSettingsRec settings = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
    TRace race{passingList, clock, kDutch, measure};

    // Every test starts from a freshly made race, before any entries or typing.
    TLiveFixture() { race.New(); }

    // Tokens separated by blanks, each a line typed and confirmed with Enter: "5" 60 s after the previous one,
    // "5@1.25" 1.25 s after it. "T" switches time registration on (the race starts then).
    void Type(const QString& script) {
        // SkipEmptyParts makes an empty script type nothing, which the "nothing typed yet" case
        // relies on.
        for (const QString& token : script.split(u' ', Qt::SkipEmptyParts)) {
            if (token == u"T") {
                race.SwitchRegistration(true);
                continue;
            }
            const QStringList parts = token.split(u'@');
            clock.Advance((parts.size() > 1 ? parts[1].toDouble() : 60.0) * kSecond);
            // The line must be in the list before it is confirmed: ConfirmLine gets the new line
            // count, so it confirms the line just added, as Enter would.
            passingList.Append(parts[0] + u'\n');
            race.ConfirmLine(passingList.LineCount());
        }
    }

    // As "Uitslagen bepalen" leaves it: live entry off and the result computed.
    void Determine() {
        // Live mode is switched off before computing; the snapshot's provisional flag follows live
        // mode, as the test that switches it back on shows.
        race.SetLiveMode(false);
        race.ComputeResults(settings);
    }

    // The serial defaults to 7, which the parameterised test expects back in the JSON.
    TLiveSnapshotPtr Snapshot(const TLiveOptions& options = {}, quint64 serial = 7) {
        return MakeLiveSnapshot(race, settings, options, serial);
    }
};

// Rows split on ';' and fields on ','. QStringList::value gives an empty string for an absent
// field, so "5,Vijf,," has no club or class. The fifth field is always empty.
TEntryList Entries(const QString& list) {
    TEntryList entries;
    for (const QString& row : list.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = row.split(u',');
        entries.Add(TEntry{f.value(0), f.value(1), f.value(2), f.value(3), QString()});
    }
    return entries;
}

QJsonObject Parse(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A parse error is a non-fatal failure and the empty object is still returned, so the later
    // checks also fail, with readable output.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

// "class= pos:number:laps:gap | ..." per class, classes joined by " || "; a rider flagged by the check gets "?",
// one who finished "F".
QString OrderText(const QJsonObject& o) {
    QStringList classes;
    for (const QJsonValue& c : o["classes"].toArray()) {
        QStringList riders;
        for (const QJsonValue& v : c["riders"].toArray()) {
            const QJsonObject r = v.toObject();
            // Position 2, number 6, 2 laps and gap "+1 ronde" become "2:6:2:+1 ronde". "F" and
            // then "?" come right after the gap, with no separator.
            riders << QStringLiteral("%1:%2:%3:%4%5%6")
                          .arg(r["position"].toInt())
                          .arg(r["number"].toString())
                          .arg(r["laps"].toInt())
                          .arg(r["gap"].toString(), r["finished"].toBool() ? "F" : "",
                               r["inControle"].toBool() ? "?" : "");
        }
        const QString name = c["name"].toString();
        // A class without a name gets no "name= " prefix, so a race without an entry list shows
        // only its riders.
        classes << (name.isEmpty() ? QString() : name + QStringLiteral("= ")) + riders.join(QStringLiteral(" | "));
    }
    return classes.join(QStringLiteral(" || "));
}

// Newest first: "number:lap:position:change", change empty on a first lap.
QString RecentText(const QJsonObject& o) {
    QStringList out;
    for (const QJsonValue& v : o["recent"].toArray()) {
        const QJsonObject p = v.toObject();
        // A null change means a first lap. %+d keeps the sign, so an unchanged place prints "+0"
        // and a lost place "-1".
        const QJsonValue change = p["change"];
        out << QStringLiteral("%1:%2:%3:%4%5")
                   .arg(p["number"].toString())
                   .arg(p["lap"].toInt())
                   .arg(p["position"].toInt())
                   .arg(change.isNull() ? QString() : QString::asprintf("%+d", change.toInt()),
                        p["inControle"].toBool() ? "?" : "");
    }
    return out.join(u' ');
}

// Numbers of the "finished" array, in the order the snapshot gives them.
QString FinishedText(const QJsonObject& o) {
    QStringList out;
    for (const QJsonValue& v : o["finished"].toArray())
        out << v["number"].toString();
    return out.join(u' ');
}

// One scripted race and everything its snapshot must show. Order, Recent and Finished use the
// OrderText, RecentText and FinishedText formats; Determine says whether the result is computed
// before the snapshot is taken.
struct TLiveCase {
    const char* Name;
    const char* Typed;
    const char* EntryList; // "number,name,club,class;..."
    bool Determine;
    const char* Order;
    const char* Recent;
    const char* Finished;
    bool FlagOut;
};

// Trace of the second case, "5 6 7 5 6 5": 5 has 3 laps, 6 has 2 and 7 has 1, so 6 is "+1 ronde"
// and 7 is "+2 ronden". Read newest first, the speaker's list starts with 5 on lap 3 in place 1,
// unchanged.
const TLiveCase kCases[] = {
    {"nothing typed yet", "", "", false, "", "", "", false},
    {"laps first, then the order of the last lap; a lapped rider is behind in laps", "5 6 7 5 6 5", "", false,
     "1:5:3: | 2:6:2:+1 ronde | 3:7:1:+2 ronden", "5:3:1:+0 6:2:2:+0 5:2:1:+0 7:1:3: 6:1:2: 5:1:1:", "", false},
    {"overtaking shows as places gained and lost", "5 6 7 6 5 7", "", false,
     "1:6:2: | 2:5:2: | 3:7:2:", "7:2:3:+0 5:2:2:-1 6:2:1:+1 7:1:3: 6:1:2: 5:1:1:", "", false},
    {"a number typed twice is in controle, on the order and the speaker's list", "5 6 6 5", "", false,
     "1:6:2:? | 2:5:2:", "5:2:2:-1 6:2:1:+1? 6:1:2: 5:1:1:", "", false},
    {"numbers of one rider in another letter case are one rider", "12a 7 12A 7", "", false,
     "1:12A:2: | 2:7:2:", "7:2:2:+0 12A:2:1:+0 7:1:2: 12a:1:1:", "", false},
    {"after the flag whoever passes has finished, in that order", "5 6 7 5 6 7 VLAG 6 5", "", false,
     "1:6:3:F | 2:5:3:F | 3:7:2:+1 ronde", "5:3:2:-1 6:3:1:+1 7:2:3:+0 6:2:2:+0 5:2:1:+0 7:1:3: 6:1:2: 5:1:1:", "6 5",
     true},
    {"a rider off the entry list is in controle; a running order per class, in the entry list's class order, riders of "
     "no class last",
     "5 6 7 8 5 6 7", "6,Zes,,MX2;5,Vijf,,MX1;7,Zeven,,MX2", false,
     "MX2= 1:6:2: | 2:7:2: || MX1= 1:5:2: || Zonder klasse= 1:8:1:?",
     "7:2:3:+0 6:2:2:+0 5:2:1:+0 8:1:4:? 7:1:3: 6:1:2: 5:1:1:", "", false},
    {"once determined the places are the result's: too few laps, no place", "5 6 7 5 6 VLAG 7 6 5", "", true,
     "1:6:3:F | 2:5:3:F | 0:7:2:F", "5:3:2:-1 6:3:1:+1 7:2:3:+0 6:2:2:+0 5:2:1:+0 7:1:3: 6:1:2: 5:1:1:", "7 6 5", true},
};

class LiveSnapshotCase : public testing::TestWithParam<TLiveCase> {};

TEST_P(LiveSnapshotCase, RunningOrderSpeakerAndFlag) {
    const TLiveCase& c = GetParam();
    TLiveFixture fx;
    // Entries are set before typing; an empty list string gives an empty entry list.
    fx.race.SetEntries(Entries(QString::fromUtf8(c.EntryList)));
    fx.Type(QString::fromUtf8(c.Typed));
    if (c.Determine)
        fx.Determine();
    const TLiveSnapshotPtr snapshot = fx.Snapshot();
    const QJsonObject o = Parse(snapshot->Json);
    EXPECT_EQ(OrderText(o), QString::fromUtf8(c.Order));
    EXPECT_EQ(RecentText(o), QString::fromUtf8(c.Recent));
    EXPECT_EQ(FinishedText(o), QString::fromUtf8(c.Finished));
    EXPECT_EQ(o["flagOut"].toBool(), c.FlagOut);
    EXPECT_EQ(snapshot->FlagOut, c.FlagOut);
    EXPECT_EQ(o["provisional"].toBool(), !c.Determine);
    EXPECT_EQ(snapshot->Provisional, !c.Determine);
    // Only a determined race carries the result sheet HTML.
    EXPECT_EQ(snapshot->ResultSheetHtml.isEmpty(), !c.Determine);
    EXPECT_EQ(o["serial"].toInteger(), 7);
}

// Tests are named by index because the case names contain spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(Races, LiveSnapshotCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TLiveCase>& info) { return std::to_string(info.index); });

// 6's gap is 122.75 − 120 = 2.75 s ("+2.750"). His last lap is 122.75 − 61.25 = 61.5 s
// ("1:01.500"). His fastest is lap 1, counted from the start at T: 61.25 s. 5 runs 60 s twice, the
// race's fastest lap.
TEST(LiveSnapshot, GapsInTimeOnTheLeadersLapAndLapTimes) {
    TLiveFixture fx;
    // The race starts at T; 5 ends his laps at 60 and 120 s, 6 at 61.25 and 122.75 s.
    fx.Type("T 5@60 6@1.25 5@58.75 6@2.75");
    const QJsonObject o = Parse(fx.Snapshot()->Json);
    EXPECT_EQ(OrderText(o), "1:5:2: | 2:6:2:+2.750");
    const QJsonArray riders = o["classes"][0]["riders"].toArray();
    EXPECT_EQ(riders[1]["gapMs"].toInteger(), 2750);
    EXPECT_EQ(riders[1]["lastLap"].toString(), "1:01.500");
    EXPECT_EQ(riders[1]["fastestLap"].toString(), "1:01.250");
    EXPECT_EQ(riders[1]["fastestLapNo"].toInt(), 1);
    EXPECT_EQ(riders[0]["lastLapMs"].toInteger(), 60000);
    EXPECT_EQ(o["fastestLap"]["number"].toString(), "5");
    EXPECT_EQ(o["fastestLap"]["time"].toString(), "1:00.000");
    EXPECT_EQ(o["recent"][0]["lapTime"].toString(), "1:01.500");
    EXPECT_TRUE(o["timed"].toBool());
    EXPECT_FALSE(o["lastPassingTime"].toString().isEmpty());
}

// Without "T" no time is registered. Both riders have 2 laps, so the gap in laps is also empty.
TEST(LiveSnapshot, WithoutTimesThereAreNoLapTimesAndGapsOnlyInLaps) {
    TLiveFixture fx;
    fx.Type("5 6 5 6");
    const QJsonObject o = Parse(fx.Snapshot()->Json);
    const QJsonObject second = o["classes"][0]["riders"][1].toObject();
    EXPECT_FALSE(o["timed"].toBool());
    EXPECT_TRUE(second["gapMs"].isNull());
    EXPECT_TRUE(second["lastLap"].isNull());
    EXPECT_EQ(second["gap"].toString(), "");
    EXPECT_TRUE(o["fastestLap"].isNull());
}

// Four riders run three laps, then 5 is typed twice, so the second 5 gives him a doubtful fifth
// lap.
TEST(LiveSnapshot, ALineTheCheckFlagsIsInControleUntilCorrected) {
    TLiveFixture fx;
    fx.Type("5 6 7 8 5 6 7 8 5 6 7 8 5 5");
    QJsonObject o = Parse(fx.Snapshot()->Json);
    ASSERT_GT(o["openWarnings"].toInt(), 0);
    EXPECT_TRUE(o.value("recent")[0]["inControle"].toBool()) << RecentText(o).toStdString();
    EXPECT_TRUE(o.value("classes")[0]["riders"][0]["inControle"].toBool()) << OrderText(o).toStdString();
    EXPECT_FALSE(o.value("classes")[0]["riders"][1]["inControle"].toBool());
    // The chart marks the cell: column 5 of the headers "PL 1 2 3 4 5", row 1.
    const QJsonArray marks = o.value("chart")["marks"].toArray();
    ASSERT_EQ(marks.size(), 1);
    // Zero-based row 0 (the leader 5) and column 5 (the lap-5 header after "PL").
    EXPECT_EQ(marks[0], QJsonArray({0, 5}));

    // The operator takes the double line out and builds the chart again: the mark is gone.
    fx.passingList.RemoveLine(fx.passingList.LineCount() - 1);
    // The snapshot reflects the edited list only after the race is rebuilt.
    fx.race.Rebuild(fx.settings);
    o = Parse(fx.Snapshot()->Json);
    EXPECT_EQ(o["openWarnings"].toInt(), 0);
    EXPECT_EQ(OrderText(o), "1:5:4: | 2:6:3:+1 ronde | 3:7:3:+1 ronde | 4:8:3:+1 ronde");
    EXPECT_TRUE(o.value("chart")["marks"].toArray().isEmpty());
}

// 6 passes at 61, 122 and 183 s, then again at 185 s: a 2 s lap.
TEST(LiveSnapshot, ADoubtfulLapIsNoFastestLap) {
    TLiveFixture fx;
    // 6 is typed again 2 s after his third passing: a lap the check doubts, far shorter than any real one.
    fx.Type("T 5@60 6@1 7@1 5@60 6@1 7@1 5@60 6@1 6@2");
    const QJsonObject o = Parse(fx.Snapshot()->Json);
    ASSERT_GT(o["openWarnings"].toInt(), 0);
    EXPECT_NE(o["fastestLap"]["ms"].toInteger(), 2000);
    for (const QJsonValue& r : o["classes"][0]["riders"].toArray())
        if (r["number"] == "6") {
            EXPECT_TRUE(r["inControle"].toBool());
            // 6's first lap, from the start to 60 + 1 s, stays his fastest: 61000 ms, not the 2000
            // ms doubtful lap.
            EXPECT_EQ(r["fastestLapMs"].toInteger(), 61000);
        }
}

TEST(LiveSnapshot, HiddenNamesLeaveNoNameOrClubAnywhere) {
    TLiveFixture fx;
    fx.race.SetEntries(Entries("5,Jan Vijfhuizen,MC Oost,MX1;6,Piet Zesbergen,MC West,MX1"));
    // 5 passes at 60, 120 and 239 s, 6 at 61, 121 and 240 s, with the flag in between at 181 s, so
    // both finish on lap 3 with 6 one second behind.
    fx.Type("T 5 6@1 5@59 6@1 VLAG 5@58 6@1");
    fx.Determine();
    TLiveOptions shown;
    const TLiveSnapshotPtr open = fx.Snapshot(shown);
    ASSERT_TRUE(open->Json.contains("Jan Vijfhuizen"));
    ASSERT_TRUE(open->Json.contains("MC Oost"));
    ASSERT_TRUE(open->ResultSheetHtml.contains("Piet Zesbergen"));

    TLiveOptions hidden;
    hidden.HideNames = true;
    const TLiveSnapshotPtr closed = fx.Snapshot(hidden);
    for (const char* text : {"Vijfhuizen", "Zesbergen", "MC Oost", "MC West"}) {
        EXPECT_FALSE(closed->Json.contains(text)) << text;
        EXPECT_FALSE(closed->ResultSheetHtml.contains(text)) << text;
    }
    const QJsonObject o = Parse(closed->Json);
    // Not even an empty name: no rider or passing has the key.
    std::vector<QJsonObject> people{o["leader"].toObject(), o["fastestLap"].toObject()};
    for (const char* list : {"recent", "finished"})
        for (const QJsonValue& v : o[list].toArray())
            people.push_back(v.toObject());
    for (const QJsonValue& c : o["classes"].toArray())
        for (const QJsonValue& v : c["riders"].toArray())
            people.push_back(v.toObject());
    // "T" and "VLAG" are not passings, so six typed numbers give six recent passings.
    ASSERT_EQ(people.size(), 2u + 6u + 2u + 2u); // leader and fastest, 6 passings, 2 finished, 2 riders
    for (const QJsonObject& person : people) {
        EXPECT_FALSE(person.contains("name"));
        EXPECT_FALSE(person.contains("club"));
    }
    EXPECT_TRUE(o["namesHidden"].toBool());
    // The class name stays visible while names and clubs are hidden.
    EXPECT_EQ(o["classes"][0]["name"].toString(), "MX1");
    EXPECT_EQ(OrderText(o), "MX1= 1:5:3:F | 2:6:3:+1.000F");
}

TEST(LiveSnapshot, TheDeterminedSheetIsThePublishedOne) {
    TLiveFixture fx;
    fx.race.SetEntries(Entries("5,Vijf,,;6,Zes,,;7,Zeven,,"));
    fx.Type("T 5 6@1 7@1 5@57 6@1 7@1 VLAG@57 5@1 6@1 7@1");
    TRiderDecision dsq;
    dsq.StartNumber = "6";
    dsq.Disqualified = true;
    // A disqualified rider keeps his laps but gets position 0 and goes last, as the expected order
    // shows.
    fx.race.SetRiderDecision(dsq);
    fx.Determine();
    TLiveOptions options;
    options.Event = "Zomercross";
    options.Place = "Lierop";
    const TLiveSnapshotPtr snapshot = fx.Snapshot(options);
    EXPECT_EQ(snapshot->ResultSheetHtml,
              ResultSheetHtml(fx.race.ResultSheet(fx.settings, {"Zomercross", "Lierop"}), kDutch));
    const QJsonObject o = Parse(snapshot->Json);
    EXPECT_FALSE(o["provisional"].toBool());
    EXPECT_EQ(o["title"].toString(), "Zomercross");
    EXPECT_EQ(OrderText(o), "1:5:3:F | 2:7:3:+2.000F | 0:6:3:F");
    const QJsonObject dsqRider = o["classes"][0]["riders"][2].toObject();
    EXPECT_EQ(dsqRider["status"].toString(), "DSQ");
    EXPECT_EQ(dsqRider["reason"].toString(), "Gediskwalificeerd");

    // Live entry on again: back to provisional, no sheet, even while the result columns are still on the chart.
    fx.race.SetLiveMode(true);
    // The result is still there, yet live mode alone makes the snapshot provisional again.
    ASSERT_TRUE(fx.race.HasResult());
    EXPECT_TRUE(fx.Snapshot(options)->Provisional);
    fx.race.Rebuild(fx.settings);
    const TLiveSnapshotPtr again = fx.Snapshot(options);
    EXPECT_TRUE(again->Provisional);
    EXPECT_TRUE(again->ResultSheetHtml.isEmpty());
}

TEST(LiveSnapshot, TheChartCarriesTheNewestLapsAndTheNewestCell) {
    TLiveFixture fx;
    // 5 completes 5 laps and 6 completes 4. With ChartLaps = 2 the chart starts at lap 5 − 2 + 1 =
    // 4, and lap 5 holds only 5.
    fx.Type("5 6 5 6 5 6 5 6 5");
    TLiveOptions options;
    options.ChartLaps = 2;
    const QJsonObject chart = Parse(fx.Snapshot(options)->Json)["chart"].toObject();
    EXPECT_EQ(chart["firstLap"].toInt(), 4);
    EXPECT_EQ(chart["lapCount"].toInt(), 5);
    EXPECT_EQ(chart["headers"].toArray(), QJsonArray({"PL", "4", "5"}));
    EXPECT_EQ(chart["rows"].toArray(), QJsonArray({QJsonArray({"1", "5", "5"}), QJsonArray({"2", "6", ""})}));
    // Row 0, column 2: 5's fifth lap, the last line typed.
    EXPECT_EQ(chart["newest"], QJsonArray({0, 2}));

    // Once determined the result columns follow the lap columns, as in the window.
    fx.Type("VLAG 6 5");
    fx.Determine();
    const QJsonObject determined = Parse(fx.Snapshot(options)->Json)["chart"].toObject();
    const QJsonArray headers = determined["headers"].toArray();
    ASSERT_GE(headers.size(), 4);
    EXPECT_EQ(headers[1], "5");
    EXPECT_EQ(headers[3], "Uitslag");
}

// Laps take precedence over time: {3, 500} gives "+3 ronden". "ronde" is used for one lap. Times
// over a minute show m:ss.mmm and times over an hour show h:mm:ss.mmm: 3723004 ms is 1 h 2 min
// 3.004 s.
TEST(LiveSnapshot, GapTexts) {
    const struct {
        int Laps;
        std::optional<qint64> Ms;
        const char* Text;
    } cases[] = {{0, std::nullopt, ""}, {1, std::nullopt, "+1 ronde"}, {3, 500, "+3 ronden"},       {0, 0, "+0.000"},
                 {0, 4250, "+4.250"},   {0, 62345, "+1:02.345"},       {0, 3723004, "+1:02:03.004"}};
    for (const auto& c : cases)
        EXPECT_EQ(LiveGapText(c.Laps, c.Ms), QString::fromUtf8(c.Text)) << c.Text;
}

} // namespace
