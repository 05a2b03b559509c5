// The open day in the live pages: the day's sheets read from a day file and its races into the snapshot's JSON,
// errors without the machine's folders, names and clubs left out when hidden, and the day page and the overview's
// link to it.

#include "day/DayFile.h"
#include "day/DayRaces.h"
#include "live/LiveDay.h"
#include "live/LiveRoutes.h"
#include "live/LiveSnapshot.h"

#include "files/Settings.h"
#include "model/EntryList.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "race/Race.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestFiles.h"

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {
constexpr double kSecond = 1.0 / 86400.0;
const QLocale kDutch(QLocale::Dutch, QLocale::Netherlands);
const QByteArray kScriptName = "<script>alert(9)</script>";

TSettingsRec DaySettings() {
    TSettingsRec settings = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
    settings.ResultFlags = 3;
    settings.MinLapPercent = 50;
    settings.ExtraLaps = 0;
    return settings;
}

TEntryList Riders() {
    TEntryList entries;
    entries.Add(TEntry{"7", "Jan Zevenhuizen", "MC Oost", "MX2", QString()});
    entries.Add(TEntry{"12", "Piet Twaalfhoven", "MC West", "MX2", QString()});
    entries.Add(TEntry{"9", QString::fromUtf8(kScriptName), "MC Noord", "MX2", QString()});
    return entries;
}

// A folder with a timed practice (best laps: 12 in 51 s, 9 in 52 s, 7 in 53 s), two motos (7 12 9, then 12 9 7),
// each with the entry list above, a race file that is a folder, and the day file the case gives.
struct TDayFolder {
    QTemporaryDir dir;
    const TSettingsRec settings = DaySettings();

    TDayFolder() {
        const QByteArray entries = "Nr;Naam;Club;Klasse\r\n7;Jan Zevenhuizen;MC Oost;MX2\r\n"
                                   "12;Piet Twaalfhoven;MC West;MX2\r\n9;" +
                                   kScriptName + ";MC Noord;MX2\r\n";
        PutFile(dir.filePath("m1.txt"), "7\r\n12\r\n9\r\n7\r\n12\r\n9\r\nVLAG\r\n7\r\n12\r\n9\r\n");
        PutFile(dir.filePath("m1.deelnemers.csv"), entries);
        PutFile(dir.filePath("m2.txt"), "12\r\n9\r\n7\r\n12\r\n9\r\n7\r\nVLAG\r\n12\r\n9\r\n7\r\n");
        PutFile(dir.filePath("m2.deelnemers.csv"), entries);
        QDir(dir.path()).mkdir("map.txt");
        SavePractice(dir.filePath("t.txt"));
    }

    void SavePractice(const QString& path) const {
        TFixedClock clock{45000.5};
        TTextPassingList lines;
        TFixedTextMeasure measure;
        TRace race{lines, clock, kDutch, measure};
        race.New();
        race.SetEntries(Riders());
        race.SwitchRegistration(true);
        for (const auto& [number, seconds] :
             std::vector<std::pair<QString, int>>{{"7", 60}, {"12", 1}, {"9", 1}, {"12", 50}, {"7", 1}, {"9", 1}}) {
            clock.Advance(seconds * kSecond);
            lines.Append(number + u'\n');
            race.ConfirmLine(lines.LineCount());
        }
        ASSERT_TRUE(race.Save(path).Complete()) << path.toStdString();
    }

    QString Day(const QByteArray& text) const {
        const QString path = dir.filePath("dag.kvd");
        PutFile(path, text);
        return path;
    }
};

QJsonObject Parse(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

// The snapshot of an empty race with `day`.
TLiveSnapshotPtr Snapshot(const TLiveDayPtr& day, bool hideNames) {
    TFixedClock clock{45000.5};
    TTextPassingList lines;
    TFixedTextMeasure measure;
    TRace race{lines, clock, kDutch, measure};
    race.New();
    TLiveOptions options;
    options.HideNames = hideNames;
    return MakeLiveSnapshot(race, DaySettings(), options, 5, day);
}

// A table as "title: col|col / cell|cell / ...".
QString TableText(const QJsonObject& table) {
    QStringList parts;
    QStringList columns;
    for (const QJsonValue& c : table["columns"].toArray())
        columns << c.toString();
    parts << columns.join(u'|');
    for (const QJsonValue& row : table["rows"].toArray()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        parts << cells.join(u'|');
    }
    return table["title"].toString() + QStringLiteral(": ") + parts.join(QStringLiteral(" / "));
}

struct TDayCase {
    const char* Name;
    QByteArray DayFile;
    QString Error;         // empty: the day is made; else the error's start, the folder of the day file left out
    QStringList Tables;    // every table as TableText, with names
    QString DayTitle = {}; // checked when not empty
};

const TDayCase kDays[] = {
    {"TwoMotos",
     "evenement = Voorjaarscross\n[MX2]\nmanche 1 = m1.txt\nmanche 2 = m2.txt\n",
     {},
     {"MX2: Pos|Nr|Naam|Manche 1|Manche 2|Totaal|Beslissing / 1|12|Piet Twaalfhoven|2 (22)|1 (25)|47| / "
      "2|7|Jan Zevenhuizen|1 (25)|3 (20)|45| / 3|9|<script>alert(9)</script>|3 (20)|2 (22)|42|"},
     "Daguitslag Voorjaarscross"},
    {"PracticeAndStartOrder",
     "[MX2]\ntraining = t.txt\nmanche 1 = m1.txt\n",
     {},
     {"MX2: Pos|Nr|Naam|Manche 1|Totaal|Beslissing / 1|7|Jan Zevenhuizen|1 (25)|25| / "
      "2|12|Piet Twaalfhoven|2 (22)|22| / 3|9|<script>alert(9)</script>|3 (20)|20|",
      "MX2: Snelste ronde: Pos|Nr|Naam|Snelste ronde|In ronde|Achterstand / 1|12|Piet Twaalfhoven|0:51.000|2| / "
      "2|9|<script>alert(9)</script>|0:52.000|2|+0:01.000 / 3|7|Jan Zevenhuizen|0:53.000|2|+0:02.000",
      "MX2: Startvolgorde manche 1: Start|Nr|Naam / 1|12|Piet Twaalfhoven / 2|9|<script>alert(9)</script> / "
      "3|7|Jan Zevenhuizen"}},
    {"MotoTwoFromMotoOne",
     "startvolgorde manche 2 = manche 1\n[MX2]\nmanche 1 = m1.txt\n",
     {},
     {"MX2: Pos|Nr|Naam|Manche 1|Totaal|Beslissing / 1|7|Jan Zevenhuizen|1 (25)|25| / "
      "2|12|Piet Twaalfhoven|2 (22)|22| / 3|9|<script>alert(9)</script>|3 (20)|20|",
      "MX2: Startvolgorde manche 2: Start|Nr|Naam / 1|7|Jan Zevenhuizen / 2|12|Piet Twaalfhoven / "
      "3|9|<script>alert(9)</script>"}},
    {"MissingRace",
     "[MX2]\nmanche 1 = m1.txt\nmanche 2 = m3.txt\n",
     "dag.kvd:3: wedstrijdbestand m3.txt bestaat niet",
     {}},
    {"RaceThatIsAFolder", "[MX2]\nmanche 1 = map.txt\n", "dag.kvd:2: kan map.txt niet lezen", {}},
    {"BadDayFile", "[MX2]\nmanche 3 = m1.txt\n", "dag.kvd:2: manche 1 verwacht, manche 3 gevonden", {}},
    {"UnknownClass",
     "[Quad]\nmanche 1 = m1.txt\n",
     "dag.kvd:2: klasse Quad staat niet in de deelnemerslijst van m1.txt",
     {}},
};

void PrintTo(const TDayCase& c, std::ostream* os) {
    *os << c.Name;
}

class LiveDayCase : public testing::TestWithParam<TDayCase> {};

TEST_P(LiveDayCase, TheDayFileGivesTheSheetsOrTheError) {
    const TDayCase& c = GetParam();
    TDayFolder folder;
    const QString dayPath = folder.Day(c.DayFile);
    const TLiveDayPtr day = ReadLiveDay(dayPath, folder.settings, kDutch);
    ASSERT_TRUE(day);
    for (const bool hidden : {false, true}) {
        const TLiveSnapshotPtr snapshot = Snapshot(day, hidden);
        const QJsonObject o = Parse(snapshot->Json);
        // The machine's folders stay on the machine, with or without names.
        EXPECT_FALSE(snapshot->Json.contains(QDir(folder.dir.path()).dirName().toUtf8()));
        if (!c.Error.isEmpty()) {
            EXPECT_TRUE(o["day"].isNull());
            EXPECT_TRUE(o["dayError"].toString().startsWith(c.Error)) << o["dayError"].toString().toStdString();
            EXPECT_FALSE(snapshot->HasDay);
            continue;
        }
        EXPECT_EQ(o["dayError"].toString(), QString());
        EXPECT_TRUE(snapshot->HasDay);
        const QJsonObject sheet = o["day"].toObject();
        if (!c.DayTitle.isEmpty()) {
            EXPECT_EQ(sheet["title"].toString(), c.DayTitle);
        }
        QStringList tables;
        for (const QJsonValue& table : sheet["tables"].toArray())
            tables << TableText(table.toObject());
        if (!hidden) {
            EXPECT_EQ(tables, c.Tables);
            continue;
        }
        // Hidden: the same tables without the name column, and no name or club anywhere in the snapshot.
        QStringList withoutNames;
        for (const QString& table : c.Tables) {
            QStringList rows = table.split(QStringLiteral(" / "));
            for (QString& row : rows) {
                const qsizetype title = row.lastIndexOf(QStringLiteral(": ")) + 2;
                QStringList cells = row.mid(title).split(u'|');
                cells.removeAt(2);
                row = row.left(title) + cells.join(u'|');
            }
            withoutNames << rows.join(QStringLiteral(" / "));
        }
        EXPECT_EQ(tables, withoutNames);
        for (const QByteArray& text : {QByteArray("Zevenhuizen"), QByteArray("Twaalfhoven"), kScriptName,
                                       QByteArray("alert"), QByteArray("MC Oost"), QByteArray("MC Noord")})
            EXPECT_FALSE(snapshot->Json.contains(text)) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Days, LiveDayCase, testing::ValuesIn(kDays),
                         [](const testing::TestParamInfo<TDayCase>& info) { return info.param.Name; });

// A race of the day whose own files cannot all be used stops the day as that race's own sheet and check stop: the tool
// and the window name the day file's line and the file at fault, and the live pages say the same without a folder of
// this machine, whatever the folders are called and wherever the race is.
TEST(LiveDay, ARaceWhoseFilesCannotAllBeUsedStopsTheDayAndThePagesNameNoFolder) {
    QTemporaryDir root;
    // A "%1" in the day folder's name is a name, never a place for a number.
    ASSERT_TRUE(QDir(root.path()).mkpath("dag %1"));
    ASSERT_TRUE(QDir(root.path()).mkpath("elders"));
    const QString day = root.filePath("dag %1");
    const QString elders = root.filePath("elders");
    TDayFolder races; // the practice and motos whose files are sound, copied in below
    const QByteArray entries = FileBytes(races.dir.filePath("m1.deelnemers.csv"));
    const QByteArray moto = FileBytes(races.dir.filePath("m1.txt"));
    for (const QString& folder : {day, elders}) {
        for (const char* name : {"m1", "lijst", "lijstmap", "lijstpijp"}) {
            PutFile(folder + "/" + name + ".txt", moto);
            PutFile(folder + "/" + name + ".deelnemers.csv", entries);
        }
        races.SavePractice(folder + "/tijden.txt");
        ASSERT_TRUE(QFile::remove(folder + "/tijden.tim"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/tijden.tim").constData(), 0600), 0);
        PutFile(folder + "/lijst.deelnemers.csv", "zomaar wat tekst\n");
        ASSERT_TRUE(QFile::remove(folder + "/lijstmap.deelnemers.csv"));
        ASSERT_TRUE(QDir(folder).mkdir("lijstmap.deelnemers.csv"));
        ASSERT_TRUE(QFile::remove(folder + "/lijstpijp.deelnemers.csv"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/lijstpijp.deelnemers.csv").constData(), 0600), 0);
    }
    PutFile(day + "/passwd", "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n");

    struct TCase {
        const char* name;
        QString race; // as the day file names it
        QString tool; // the error's start after "DAYFILE:3: ", as the tool and the window show it
        QString page; // the whole of dayError on the pages
    };
    const QString kNoColumns = "Geen kolommen gevonden: een deelnemerslijst heeft op elke regel een startnummer en een "
                               "naam, gescheiden door een puntkomma, een komma of een tab.";
    const std::vector<TCase> cases = {
        {"garbage entry list", "lijst.txt", "deelnemerslijst " + day + "/lijst.deelnemers.csv niet te gebruiken: ",
         "dag.kvd:3: deelnemerslijst lijst.deelnemers.csv niet te gebruiken: " + kNoColumns},
        {"entry list a folder",
         "lijstmap.txt",
         "deelnemerslijst " + day + "/lijstmap.deelnemers.csv niet te gebruiken",
         {}},
        {"entry list a FIFO",
         "lijstpijp.txt",
         "deelnemerslijst " + day + "/lijstpijp.deelnemers.csv niet te gebruiken",
         {}},
        {"time records a FIFO", "tijden.txt", "kan " + day + "/tijden.tim niet lezen: ", {}},
        {"outside the day folder", "../elders/tijden.txt", "kan " + elders + "/tijden.tim niet lezen: ", {}},
        {"outside, entry list", "../elders/lijst.txt",
         "deelnemerslijst " + elders + "/lijst.deelnemers.csv niet te gebruiken: ",
         "dag.kvd:3: deelnemerslijst lijst.deelnemers.csv niet te gebruiken: " + kNoColumns},
        {"no passing list", "passwd", "passwd is geen doorkomstenlijst", "dag.kvd:3: passwd is geen doorkomstenlijst"},
        {"missing", "m3.txt", "wedstrijdbestand m3.txt bestaat niet",
         "dag.kvd:3: wedstrijdbestand m3.txt bestaat niet"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dayPath = day + "/dag.kvd";
        PutFile(dayPath, ("[MX2]\nmanche 1 = m1.txt\nmanche 2 = " + c.race + "\n").toUtf8());
        const TDayRead read = ReadDayFile(dayPath);
        ASSERT_TRUE(read.Day) << read.Error.toStdString();
        const TDayComputed computed = ComputeDay(*read.Day, dayPath, DaySettings());
        EXPECT_TRUE(computed.Classes.empty());
        EXPECT_TRUE(computed.Error.startsWith(dayPath + ":3: " + c.tool)) << computed.Error.toStdString();

        const TLiveDayPtr live = ReadLiveDay(dayPath, DaySettings(), kDutch);
        ASSERT_TRUE(live);
        const QByteArray json = Snapshot(live, false)->Json;
        const QString shown = Parse(json)["dayError"].toString();
        EXPECT_TRUE(shown.startsWith("dag.kvd:3: ")) << shown.toStdString();
        if (!c.page.isEmpty()) {
            EXPECT_EQ(shown, c.page);
        }
        EXPECT_FALSE(json.contains(QDir(root.path()).dirName().toUtf8())) << shown.toStdString();
        EXPECT_FALSE(shown.contains(u'/')) << shown.toStdString();
    }
}

TEST(LiveDay, NoDayOpenIsNoDay) {
    EXPECT_FALSE(ReadLiveDay(QString(), DaySettings(), kDutch));
    for (const bool hidden : {false, true}) {
        const TLiveSnapshotPtr snapshot = Snapshot(nullptr, hidden);
        const QJsonObject o = Parse(snapshot->Json);
        ASSERT_TRUE(o.contains("day"));
        EXPECT_TRUE(o["day"].isNull());
        EXPECT_EQ(o["dayError"].toString(), QString());
        EXPECT_FALSE(snapshot->HasDay);
    }
}

TEST(LiveDay, NumberColumnsAreMarkedForTheirAlignmentWithOrWithoutNames) {
    TDayFolder folder;
    const TLiveDayPtr day =
        ReadLiveDay(folder.Day("[MX2]\ntraining = t.txt\nmanche 1 = m1.txt\n"), folder.settings, kDutch);
    ASSERT_TRUE(day && day->Error.isEmpty());
    const auto marks = [](const QJsonObject& sheet) {
        QStringList out;
        for (const QJsonValue& table : sheet["tables"].toArray()) {
            QString mark;
            for (const QJsonValue& numeric : table["numeric"].toArray())
                mark += numeric.toBool() ? u'n' : u't';
            EXPECT_EQ(mark.size(), table["columns"].toArray().size());
            out << mark;
        }
        return out;
    };
    // Pos Nr Naam "Manche 1" Totaal Beslissing; Pos Nr Naam time lap gap; Start Nr Naam.
    EXPECT_EQ(marks(day->Shown), QStringList({"nnttnt", "nntnnn", "nnt"}));
    EXPECT_EQ(marks(day->Hidden), QStringList({"nntnt", "nnnnn", "nn"}));
}

// The pages carry no race data at all: the day reaches them only through the JSON, written in as text.
TEST(LiveDay, TheDayPageAndTheOverviewCarryNoRaceText) {
    TDayFolder folder;
    const TLiveDayPtr day =
        ReadLiveDay(folder.Day("evenement = Voorjaarscross\n[MX2]\nmanche 1 = m1.txt\n"), folder.settings, kDutch);
    const TLiveSnapshotPtr snapshot = Snapshot(day, false);
    ASSERT_TRUE(snapshot->Json.contains("Voorjaarscross"));
    for (const char* target : {"/dag", "/", "/stand"}) {
        const TLiveResponse page = RouteLiveRequest({"GET", target}, *snapshot);
        EXPECT_EQ(page.Status, 200) << target;
        for (const char* text : {"Voorjaarscross", "Zevenhuizen", "<script>alert", "MC Oost"})
            EXPECT_FALSE(page.Body.contains(text)) << target << ' ' << text;
        EXPECT_FALSE(page.Body.contains("innerHTML")) << target;
    }
}

struct TIndexCase {
    const char* Name;
    bool WithDay;
    const char* Link; // how the overview's link to the day's sheets starts out
};

const TIndexCase kIndexes[] = {
    {"NoDay", false, "<a id=\"daycard\" href=\"dag\" hidden>"},
    {"DayOpen", true, "<a id=\"daycard\" href=\"dag\">"},
};

void PrintTo(const TIndexCase& c, std::ostream* os) {
    *os << c.Name;
}

class LiveDayIndex : public testing::TestWithParam<TIndexCase> {};

TEST_P(LiveDayIndex, TheOverviewLinksToTheDayOnlyWhenThereIsOne) {
    const TIndexCase& c = GetParam();
    TDayFolder folder;
    const TLiveDayPtr day =
        c.WithDay ? ReadLiveDay(folder.Day("[MX2]\nmanche 1 = m1.txt\n"), folder.settings, kDutch) : nullptr;
    const TLiveSnapshotPtr snapshot = Snapshot(day, false);
    const TLiveResponse index = RouteLiveRequest({"GET", "/"}, *snapshot);
    EXPECT_EQ(index.Status, 200);
    EXPECT_EQ(index.Body.count("href=\"dag\""), 2); // the card and the navigation's item
    EXPECT_TRUE(index.Body.contains(c.Link)) << index.Body.toStdString();
    // The navigation's item is shown by the script once a snapshot has a day, on every page but the day's own.
    EXPECT_TRUE(index.Body.contains("<a href=\"dag\" id=\"navday\" hidden>Daguitslag</a>"));
    const TLiveResponse head = RouteLiveRequest({"HEAD", "/"}, *snapshot);
    EXPECT_EQ(head.ContentLength, index.Body.size());
}

INSTANTIATE_TEST_SUITE_P(Overview, LiveDayIndex, testing::ValuesIn(kIndexes),
                         [](const testing::TestParamInfo<TIndexCase>& info) { return info.param.Name; });

TEST(LiveDay, TheDayPageIsDutchAndAlwaysThere) {
    for (const bool withDay : {false, true}) {
        TLiveSnapshot snapshot;
        snapshot.HasDay = withDay;
        const TLiveResponse page = RouteLiveRequest({"GET", "/dag"}, snapshot);
        EXPECT_EQ(page.Status, 200);
        EXPECT_EQ(page.ContentType, "text/html; charset=utf-8");
        EXPECT_TRUE(page.Body.contains("<html lang=\"nl\">"));
        EXPECT_TRUE(page.Body.contains("<title>Daguitslag</title>"));
        EXPECT_TRUE(page.Body.contains("<a href=\"dag\" aria-current=\"page\">Daguitslag</a>"));
        EXPECT_TRUE(page.Body.contains("Er is geen daguitslag."));
        EXPECT_TRUE(page.Body.contains(">voorlopig<"));
        EXPECT_TRUE(page.Body.contains(">verbinding weg<"));
    }
}
} // namespace
