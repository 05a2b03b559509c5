// The race object as the window and the command-line tool drive it: new, open, save, restore, live entry, the flag,
// registration, the readout against the lap-time list, and printing on the recording printer.

#include "race/Race.h"

#include "FakePrinterDevice.h"
#include "chart/KalvitorAlg.h"
#include "files/Settings.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "timing/TimeFormat.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <bit>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <utility>

namespace {
// The clock counts in days, so one second is 1/86400 of a unit; 61.25 * kSecond moves the clock
// 61.25 s.
constexpr double kSecond = 1.0 / 86400.0;
// Times and speeds are formatted for this locale, hence the decimal comma in "32,33 km/u" below.
const QLocale kDutch(QLocale::Dutch, QLocale::Netherlands);

// A race on an exact clock over a passing list in memory, with the result options the program starts with.
struct TRaceFixture {
    // The fixed clock moves only when a test calls Advance or Set, so every passing time is exact.
    TFixedClock clock{45000.5};
    TTextPassingList passingList;
    TFixedTextMeasure measure;
    TSettingsRec settings = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
    // Declared after the objects it is constructed from, so those exist before it.
    TRace race{passingList, clock, kDutch, measure};

    // Each fixture starts from a new race.
    TRaceFixture() { race.New(); }

    // Types `line` and presses Enter: the caret then stands on the line below.
    std::optional<TConfirmedLine> Type(const QString& line) {
        // ConfirmLine gets the line count after the newline, the line the caret now stands on; it
        // returns nothing when the confirmed line places no passing.
        passingList.Append(line + u'\n');
        return race.ConfirmLine(passingList.LineCount());
    }
};

void PutFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failing ASSERT returns from this helper only, not from the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Entries match when their texts agree and both have a record or both lack one; records are then
// compared field by field.
bool SameEntries(const TTimeList& a, const TTimeList& b) {
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k].Text != b[k].Text || a[k].Record.has_value() != b[k].Record.has_value())
            return false;
        // Pass times are compared as bit patterns, so two NaN times, which RandomState can
        // produce, count as equal.
        if (a[k].Record &&
            (std::bit_cast<quint64>(a[k].Record->PassTime) != std::bit_cast<quint64>(b[k].Record->PassTime) ||
             a[k].Record->LineIndex != b[k].Record->LineIndex || a[k].Record->LapNo != b[k].Record->LapNo ||
             a[k].Record->Reserved != b[k].Record->Reserved))
            return false;
    }
    return true;
}

void ExpectSameState(const TRecoveryState& a, const TRecoveryState& b) {
    EXPECT_EQ(a.PassingText, b.PassingText);
    EXPECT_TRUE(SameEntries(a.TimeList, b.TimeList));
    // The race start is compared bit for bit, like the pass times.
    EXPECT_EQ(std::bit_cast<quint64>(a.RaceStart), std::bit_cast<quint64>(b.RaceStart));
    EXPECT_EQ(a.CircuitLength, b.CircuitLength);
    EXPECT_EQ(a.FileName, b.FileName);
    EXPECT_EQ(a.EntryList, b.EntryList);
}

// A timed race typed into `fx`: registration on, passings a minute or so apart, the flag, then a last lap each.
void TypeTimedRace(TRaceFixture& fx) {
    // With registration on, each typed line gets the clock's time: 5 at 61.25 s, 6 at 122.5 s, 5
    // at 183.75 s, 6 at 245 s.
    fx.race.SwitchRegistration(true);
    for (const char* number : {"5", "6", "5", "6"}) {
        fx.clock.Advance(61.25 * kSecond);
        fx.Type(number);
    }
    // The flag takes the time of the last passing, because the clock is not advanced before it.
    fx.race.InsertFlagLine();
    for (const char* number : {"6", "5"}) {
        // After the flag, 6 passes at 305 s and 5 at 365 s, six passings in all.
        fx.clock.Advance(60 * kSecond);
        fx.Type(number);
    }
    fx.race.SwitchRegistration(false);
}
} // namespace

TEST(Race, NewIsEmptyLiveAndUnmodifiedButKeepsTheCircuitLength) {
    TRaceFixture fx;
    TypeTimedRace(fx);
    // The length and live mode are changed first, so the checks show New keeping the length and
    // resetting live mode.
    fx.race.SetCircuitLength(1500);
    fx.race.SetLiveMode(false);
    // New returns reset timing labels: the clock at 0:00:00 and the others empty.
    const TTimingLabels labels = fx.race.New();
    EXPECT_EQ(labels.Clock, QString("0:00:00"));
    EXPECT_EQ(labels.LapTime, QString());
    EXPECT_EQ(labels.FastestLap, QString());
    EXPECT_EQ(labels.FastestBy, QString());
    EXPECT_EQ(fx.passingList.Text(), QString());
    EXPECT_FALSE(fx.race.Modified());
    EXPECT_TRUE(fx.race.LiveMode());
    EXPECT_TRUE(fx.race.FileName().isEmpty());
    EXPECT_TRUE(fx.race.TimeList().empty());
    EXPECT_EQ(fx.race.RaceStart(), 0);
    EXPECT_EQ(fx.race.CircuitLength(), 1500);
    // An empty race's grid is two by two, with lap "1" in the header of column 1.
    EXPECT_EQ(fx.race.Grid().ColCount(), 2);
    EXPECT_EQ(fx.race.Grid().RowCount(), 2);
    EXPECT_EQ(fx.race.Grid().Cell(1, 0), QString("1"));
    EXPECT_FALSE(fx.race.ChartHasRows());
}

TEST(Race, SavedRaceOpensAgainWithItsTimesAndResult) {
    QTemporaryDir folder;
    TRaceFixture typed;
    TypeTimedRace(typed);
    typed.race.SetCircuitLength(1500);
    ASSERT_TRUE(typed.race.Modified());
    // A name without an extension is saved with ".txt" added.
    const TRaceWrite written = typed.race.Save(folder.filePath("race"));
    ASSERT_TRUE(written.Ok());
    ASSERT_TRUE(written.TimeRecordsFile.Ok());
    EXPECT_EQ(typed.race.FileName(), folder.filePath("race.txt"));
    EXPECT_FALSE(typed.race.Modified());

    TRaceFixture opened;
    // A different length is set, so ExpectSameState shows that the saved 1500 comes back from the
    // files.
    opened.race.SetCircuitLength(900);
    const TRaceOpened outcome = opened.race.Open(folder.filePath("race.txt"), opened.settings);
    ASSERT_TRUE(outcome.Ok());
    EXPECT_TRUE(outcome.TimeRecordsFile.Ok());
    EXPECT_EQ(outcome.Passings, 6);
    EXPECT_EQ(outcome.Labels.Clock, QString("0:00:00"));
    // An opened race is out of live entry and unmodified.
    EXPECT_FALSE(opened.race.LiveMode());
    EXPECT_FALSE(opened.race.Modified());
    EXPECT_EQ(opened.race.FileName(), folder.filePath("race.txt"));
    // Open brings back the typed race's journal state: text, times, start, length, name and list.
    ExpectSameState(opened.race.RecoveryState(), typed.race.RecoveryState());
    // With live entry off the build ranks the riders: 6 crossed the line first after the flag.
    const int result = FindColumn(opened.race.Grid(), kResultHeader);
    ASSERT_GT(result, 0);
    EXPECT_EQ(opened.race.Grid().Cell(result, 1), QString("6"));
    EXPECT_EQ(opened.race.Grid().Cell(result, 2), QString("5"));
    // CopyText gives the result column with CRLF after each number.
    EXPECT_EQ(opened.race.CopyText(TCopyContent::Result), QString("6\r\n5\r\n"));
}

TEST(Race, OpenReportsEveryOutcome) {
    struct TCase {
        const char* name;
        std::function<void(const QDir&)> files;
        // Whether each of the three files was read without fault, then the passings counted, the
        // size of the time list and whether the race took the name.
        bool passingOk, namesOk, recordsOk;
        std::optional<int> passings;
        size_t entries;
        bool named; // the race took the file's name
    };
    // Missing names and time-records files count as no fault, with or without a passing list; a
    // single line gives no passing count, unlike two or three lines.
    const TCase cases[] = {
        {"no such file", [](const QDir&) {}, false, true, true, std::nullopt, 0, false},
        {"passing list only", [](const QDir& d) { PutFile(d.filePath("race.txt"), "5\r\n6\r\n5\r\n"); }, true, true,
         true, 3, 0, true},
        {"one line is no chart", [](const QDir& d) { PutFile(d.filePath("race.txt"), "5\r\n"); }, true, true, true,
         std::nullopt, 0, true},
        {"unreadable names",
         [](const QDir& d) {
             PutFile(d.filePath("race.txt"), "5\r\n6\r\n");
             // A directory where the names file should be makes that file unreadable.
             d.mkpath("race.tmn");
         },
         true, false, true, 2, 0, true},
        {"time records cut inside the head",
         [](const QDir& d) {
             PutFile(d.filePath("race.txt"), "5\r\n6\r\n");
             PutFile(d.filePath("race.tmn"), "5\r\n6\r\n");
             // Five bytes are too few for the head of a time-records file; the names file still
             // gives its two entries, but without records.
             PutFile(d.filePath("race.tim"), "12345");
         },
         true, true, false, 2, 2, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        c.files(QDir(folder.path()));
        TRaceFixture fx;
        fx.race.SetCircuitLength(900);
        const QString path = folder.filePath("race.txt");
        const TRaceOpened opened = fx.race.Open(path, fx.settings);
        EXPECT_EQ(opened.PassingFile.Ok(), c.passingOk);
        EXPECT_EQ(opened.TimeNamesFile.Ok(), c.namesOk);
        EXPECT_EQ(opened.TimeRecordsFile.Ok(), c.recordsOk);
        // Ok covers the passing and names files only; a bad time-records file leaves it true.
        EXPECT_EQ(opened.Ok(), c.passingOk && c.namesOk);
        EXPECT_EQ(opened.Passings, c.passings);
        EXPECT_EQ(fx.race.TimeList().size(), c.entries);
        // In none of these cases does an entry get a record.
        for (const TTimeEntry& entry : fx.race.TimeList())
            EXPECT_FALSE(entry.Record.has_value());
        EXPECT_EQ(fx.race.FileName(), c.named ? path : QString());
        // Only a race that took the file's name leaves live entry.
        EXPECT_EQ(fx.race.LiveMode(), !c.named);
        // The length set before Open stays when no time records are read.
        EXPECT_EQ(fx.race.CircuitLength(), 900);
        EXPECT_FALSE(fx.race.Modified());
    }
}

TEST(Race, FailedSaveKeepsTheUnsavedRace) {
    QTemporaryDir folder;
    // A directory named blocked.txt stands where the passing file would be written, so the save
    // fails.
    ASSERT_TRUE(QDir(folder.path()).mkpath("blocked.txt/inside"));
    TRaceFixture fx;
    fx.Type("12");
    const TRaceWrite written = fx.race.Save(folder.filePath("blocked.txt"));
    EXPECT_FALSE(written.PassingFile.Ok());
    // A failed save keeps the race modified and without a name.
    EXPECT_TRUE(fx.race.Modified());
    EXPECT_TRUE(fx.race.FileName().isEmpty());
    // A name with an extension keeps it.
    EXPECT_TRUE(fx.race.Save(folder.filePath("heat.lst")).Ok());
    EXPECT_EQ(fx.race.FileName(), folder.filePath("heat.lst"));
    EXPECT_FALSE(fx.race.Modified());
}

// Two riders from a semicolon-separated list with a header row, each with a name and a class.
TEntryList ClubList() {
    TEntryListImport read =
        ImportEntryList(QStringLiteral("Nr;Naam;Klasse\n5;Ren\u00e9 Vijf;MX1\n6;Zes;MX2\n").toUtf8());
    // EXPECT is used rather than ASSERT because the helper returns a value; a failed import gives
    // an empty list.
    EXPECT_TRUE(read.List.has_value());
    return read.List.value_or(TEntryList());
}

TEST(Race, TheEntryListIsSavedAndOpenedWithTheRaceAndOutlivesANewOne) {
    QTemporaryDir folder;
    TRaceFixture typed;
    typed.Type("5");
    typed.Type("6");
    typed.race.SetEntries(ClubList());
    const TRaceWrite written = typed.race.Save(folder.filePath("heat1"));
    ASSERT_TRUE(written.Complete());
    // The list is written beside the race as its base name plus ".deelnemers.csv".
    EXPECT_EQ(written.EntryListFile.Path, folder.filePath("heat1.deelnemers.csv"));
    QFile list(folder.filePath("heat1.deelnemers.csv"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The file holds exactly what EncodeEntryList makes of the list.
    EXPECT_EQ(list.readAll(), EncodeEntryList(ClubList()));
    // The race files are as they always were.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"heat1.deelnemers.csv", "heat1.txt"}));

    // A new race keeps the list: the next heat has the same riders.
    typed.race.New();
    EXPECT_TRUE(typed.race.Entries() == ClubList());
    // So does opening a race that has no list of its own.
    PutFile(folder.filePath("heat2.txt"), "6\r\n");
    // A race with no list file reports an empty list path and keeps the entries the race already
    // had.
    EXPECT_TRUE(typed.race.Open(folder.filePath("heat2.txt"), typed.settings).EntryList.Path.isEmpty());
    EXPECT_TRUE(typed.race.Entries() == ClubList());
    // A race saved without a list leaves a list of that name alone.
    TRaceFixture bare;
    bare.Type("7");
    // Saving heat1.txt without entries leaves heat1.deelnemers.csv as it was, so its size is
    // unchanged.
    ASSERT_TRUE(bare.race.Save(folder.filePath("heat1.txt")).Complete());
    EXPECT_EQ(QFileInfo(folder.filePath("heat1.deelnemers.csv")).size(), EncodeEntryList(ClubList()).size());

    TRaceFixture opened;
    const TRaceOpened outcome = opened.race.Open(folder.filePath("heat1.txt"), opened.settings);
    // Opening takes the list that lies beside the file, with no problems.
    EXPECT_TRUE(outcome.EntryList.Taken());
    EXPECT_TRUE(outcome.EntryList.Problems.empty());
    EXPECT_TRUE(opened.race.Entries() == ClubList());
}

TEST(Race, ANewEntryListIsUnsavedWorkUntilTheRaceIsSaved) {
    // The day's list loaded into an empty new race asks nothing: it stays through a new race and an open anyway.
    TRaceFixture empty;
    empty.race.SetEntries(ClubList());
    EXPECT_FALSE(empty.race.Modified());

    QTemporaryDir folder;
    TRaceFixture fx;
    fx.Type("5");
    ASSERT_TRUE(fx.race.Save(folder.filePath("heat.txt")).Complete());
    ASSERT_FALSE(fx.race.Modified());
    // After a save, a new list makes the race modified again, until the next save writes the list
    // file.
    fx.race.SetEntries(ClubList());
    EXPECT_TRUE(fx.race.Modified());
    ASSERT_TRUE(fx.race.Save(folder.filePath("heat.txt")).Complete());
    EXPECT_FALSE(fx.race.Modified());
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("heat.deelnemers.csv")));
}

TEST(Race, ABadEntryListBesideTheRaceIsReportedAndChangesNothing) {
    QTemporaryDir folder;
    PutFile(folder.filePath("heat.txt"), "5\r\n6\r\n");
    struct {
        const char* name;
        QByteArray bytes;
        bool taken;
        size_t problems;
        qsizetype entries;
    } const cases[] = {
        {"no text", QByteArray("\0\1\2\3", 4), false, 0, 2},
        {"empty", "", false, 0, 2},
        {"a row left out", "Nr;Naam\r\n9;Negen\r\n9;Nogmaals\r\n", true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes over the same list file beside heat.txt and opens with ClubList already
        // set.
        PutFile(folder.filePath("heat.deelnemers.csv"), c.bytes);
        TRaceFixture fx;
        fx.race.SetEntries(ClubList());
        const TRaceOpened opened = fx.race.Open(folder.filePath("heat.txt"), fx.settings);
        // A bad list never stops the race itself from opening.
        EXPECT_TRUE(opened.Ok());
        EXPECT_EQ(opened.Passings, 2);
        EXPECT_EQ(opened.EntryList.Path, folder.filePath("heat.deelnemers.csv"));
        EXPECT_EQ(opened.EntryList.Taken(), c.taken);
        // Error is empty exactly when the list is taken.
        EXPECT_EQ(opened.EntryList.Error.isEmpty(), c.taken);
        EXPECT_EQ(static_cast<size_t>(opened.EntryList.Problems.Count()), c.problems);
        // A list that is not taken leaves ClubList's two riders; the list with 9 twice is taken
        // with its second row left out as one problem, leaving one rider.
        EXPECT_EQ(fx.race.Entries().Size(), c.entries);
    }
}

TEST(Race, AnEntryListThatCannotBeWrittenKeepsTheRaceUnsaved) {
    QTemporaryDir folder;
    // A directory where the list file goes makes only that write fail.
    ASSERT_TRUE(QDir(folder.path()).mkpath("heat.deelnemers.csv/inside"));
    TRaceFixture fx;
    fx.Type("5");
    fx.race.SetEntries(ClubList());
    const TRaceWrite written = fx.race.Save(folder.filePath("heat.txt"));
    // Ok covers the race files and Complete covers the list file as well; the race takes the name
    // yet stays modified.
    EXPECT_TRUE(written.Ok());
    EXPECT_FALSE(written.EntryListFile.Ok());
    EXPECT_EQ(written.EntryListFile.Fault, TFileFault::Write);
    EXPECT_FALSE(written.EntryListFile.Message.isEmpty());
    EXPECT_FALSE(written.Complete());
    EXPECT_TRUE(fx.race.Modified());
    EXPECT_EQ(fx.race.FileName(), folder.filePath("heat.txt"));
}

TEST(Race, TheResultSheetIsComputedOnTheSideWithTheNames) {
    // Passings 5, 6, 9, the flag, then 6 and 5: 6 finishes first, 5 second, and 9 never passes
    // after the flag.
    TRaceFixture fx;
    for (const char* line : {"5", "6", "9", "vlag", "6", "5"})
        fx.Type(QString::fromLatin1(line));
    fx.race.SetEntries(ClubList());
    ASSERT_TRUE(fx.race.LiveMode());
    ASSERT_FALSE(fx.race.HasResult());
    // ResultSheet computes its result without changing the chart: live entry is on, and HasResult
    // stays false afterwards.
    const TResultSheet sheet = fx.race.ResultSheet(fx.settings);
    EXPECT_FALSE(fx.race.HasResult());
    ASSERT_EQ(sheet.Overall.Ranked.size(), 2u);
    EXPECT_EQ(sheet.Overall.Ranked[0].StartNumber, QString("6"));
    // Names come from the entry list, where 5 is "René Vijf".
    EXPECT_EQ(sheet.Overall.Ranked[1].Name, QString("Ren\u00e9 Vijf"));
    ASSERT_EQ(sheet.Overall.NotRanked.size(), 1u);
    EXPECT_EQ(sheet.Overall.NotRanked[0].StartNumber, QString("9"));
    EXPECT_TRUE(sheet.ByClass);
    // Untimed and never saved: the day of the clock.
    EXPECT_EQ(sheet.Subtitle, QString("15-03-2023"));
}

TEST(Race, ANumberTypedTwiceGivesTheSheetNoFastestLap) {
    TRaceFixture fx;
    fx.race.SwitchRegistration(true);
    // Six riders a minute apart in turn, four laps; rider 3 is typed a second time 0.4 s into the fourth lap.
    for (int lap = 1; lap <= 4; ++lap)
        for (int r = 1; r <= 6; ++r) {
            // Each number comes ten seconds after the one before, so each of the six riders laps
            // in a minute; after the double, every later passing is 0.4 s later.
            fx.clock.Advance(10 * kSecond);
            fx.Type(QString::number(r));
            if (lap == 4 && r == 3) {
                fx.clock.Advance(0.4 * kSecond);
                fx.Type("3");
            }
        }
    // The second 3 raises one warning, coded DUBBEL.
    ASSERT_EQ(fx.race.Check().Warnings().size(), size_t(1));
    ASSERT_EQ(fx.race.Check().Warnings()[0].Code(), QString("DUBBEL"));
    const TResultSheet sheet = fx.race.ResultSheet(fx.settings);
    ASSERT_TRUE(sheet.FastestLap.has_value());
    // The 0.4 s "lap" of the double is none; the fastest is a first lap, ten seconds from the start.
    EXPECT_GT(*sheet.FastestLap, 9 * kSecond);
    for (const TSheetRow& row : sheet.Overall.Ranked)
        EXPECT_TRUE(!row.FastestLap || *row.FastestLap > 9 * kSecond) << row.StartNumber.toStdString();
}

TEST(Race, AnUntimedSheetIsDatedByItsRaceFileNotByTheDayItIsMade) {
    QTemporaryDir dir;
    TRaceFixture fx;
    for (const char* line : {"5", "6", "5", "6"})
        fx.Type(QString::fromLatin1(line));
    const QString path = dir.filePath("race.txt");
    ASSERT_TRUE(fx.race.Save(path).Complete());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The file time is set after saving; both the saving race and a race that opens the file date
    // the sheet by it, not by the clock.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 5, 1), QTime(15, 0)), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(fx.race.ResultSheet(fx.settings).Subtitle, QString("01-05-2026"));
    TRaceFixture opened;
    ASSERT_TRUE(opened.race.Open(path, opened.settings).Ok());
    EXPECT_EQ(opened.race.ResultSheet(opened.settings).Subtitle, QString("01-05-2026"));
}

struct TSheetTitleCase {
    const char* ownText; // the print header's own text in the settings
    // The heading passed to ResultSheet: its first text leads the title and its second ends the
    // subtitle, as the cases below show.
    TSheetHeading heading;
    const char* title;
    const char* subtitle;
};

TEST(Race, TheSheetIsHeadedByTheEventElseThePrintHeadersTextElseTheRace) {
    QTemporaryDir dir;
    TRaceFixture fx;
    for (const char* line : {"5", "6", "5", "6"})
        fx.Type(QString::fromLatin1(line));
    const QString path = dir.filePath("heat2.txt");
    ASSERT_TRUE(fx.race.Save(path).Complete());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 5, 1), QTime(15, 0)), QFileDevice::FileModificationTime));
    file.close();
    // Without own text or a heading, the title is "Uitslag" plus the file's base name; own text
    // takes the title and pushes that into the subtitle; a heading's first text comes before own
    // text; blank texts count as none.
    const std::vector<TSheetTitleCase> cases = {
        {"", {}, "Uitslag heat2", "01-05-2026"},
        {"Clubkampioenschap", {}, "Clubkampioenschap", "Uitslag heat2, 01-05-2026"},
        {"Clubkampioenschap", {"Voorjaarscross", "Lierop"}, "Voorjaarscross", "Uitslag heat2, 01-05-2026, Lierop"},
        {"  ", {" ", "Lierop"}, "Uitslag heat2", "01-05-2026, Lierop"},
    };
    for (const TSheetTitleCase& heading : cases) {
        // Each case changes only the own text, on a copy of the fixture's settings.
        TSettingsRec settings = fx.settings;
        settings.OwnText = QString::fromUtf8(heading.ownText);
        const TResultSheet sheet = fx.race.ResultSheet(settings, heading.heading);
        EXPECT_EQ(sheet.Title, QString::fromUtf8(heading.title)) << heading.ownText;
        EXPECT_EQ(sheet.Subtitle, QString::fromUtf8(heading.subtitle)) << heading.ownText;
    }
}

TEST(Race, TheJournalStateHoldsTheEntryList) {
    TRaceFixture typed;
    typed.Type("5");
    // With no list set, the journal holds no list.
    EXPECT_TRUE(typed.race.RecoveryState().EntryList.isEmpty());
    typed.race.SetEntries(ClubList());
    const TRecoveryState state = typed.race.RecoveryState();
    // The journal holds the list encoded as EncodeEntryList writes it.
    EXPECT_EQ(state.EntryList, EncodeEntryList(ClubList()));

    TRaceFixture restored;
    restored.race.Restore(state);
    EXPECT_TRUE(restored.race.Entries() == ClubList());
    // The list is in force again: 5 is on it, 7 is not.
    restored.Type("7");
    ASSERT_EQ(restored.race.Check().Warnings().size(), size_t(1));
    EXPECT_EQ(restored.race.Check().Warnings()[0].StartNumber, QString("7"));

    // A journal without a list keeps the list there is.
    TRecoveryState bare = state;
    bare.EntryList.clear();
    // Restoring a journal with an empty list leaves the current entries in place.
    restored.race.Restore(bare);
    EXPECT_TRUE(restored.race.Entries() == ClubList());
}

TEST(Race, RestoreBringsBackTheJournalStateExactly) {
    TRaceFixture typed;
    TypeTimedRace(typed);
    typed.race.SetCircuitLength(1234);
    TRecoveryState state = typed.race.RecoveryState();
    // A file name is set here to see Restore bring it back too.
    state.FileName = "/tmp/avond.txt";

    TRaceFixture restored;
    // Live entry is off beforehand; Restore turns it on and leaves the race modified.
    restored.race.SetLiveMode(false);
    const TRaceRestored outcome = restored.race.Restore(state);
    EXPECT_EQ(outcome.Passings, 6);
    EXPECT_EQ(outcome.Labels.Clock, QString("0:00:00"));
    ExpectSameState(restored.race.RecoveryState(), state);
    EXPECT_TRUE(restored.race.Modified());
    EXPECT_TRUE(restored.race.LiveMode());
    // Live entry places the passings without ranking them.
    EXPECT_FALSE(restored.race.HasResult());
    // With live entry, the third lap column starts with 6, the first to pass after the flag.
    EXPECT_EQ(restored.race.Grid().Cell(3, 1), QString("6"));
}

TEST(Race, ConfirmedLinesGoLiveIntoTheChart) {
    TRaceFixture fx;
    struct TStep {
        const char* line;
        std::optional<std::pair<int, int>> placed; // lap, row
    };
    // Blank lines and the flag place nothing; the second 23 opens lap 2.
    const TStep steps[] = {{"23", {{1, 1}}},   {"41", {{1, 2}}},       {"23", {{2, 1}}},
                           {"", std::nullopt}, {"vlag", std::nullopt}, {"41", {{2, 2}}}};
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.line);
        const auto confirmed = fx.Type(step.line);
        ASSERT_EQ(confirmed.has_value(), step.placed.has_value());
        if (!confirmed)
            continue;
        EXPECT_EQ(confirmed->Placement.startNumber, QString(step.line));
        EXPECT_EQ(std::pair(confirmed->Placement.lap, confirmed->Placement.row), *step.placed);
        // Registration is off: no timing.
        EXPECT_FALSE(confirmed->Timing.has_value());
    }
    // The value is 2 here, the last lap column in use.
    EXPECT_EQ(fx.race.HighlightLimitCol(), 2);
    // Enter again on the line that ends its lap column places nothing.
    EXPECT_FALSE(fx.race.ConfirmLine(fx.passingList.LineCount()).has_value());
    // Out of live entry, confirming a line places nothing.
    fx.race.SetLiveMode(false);
    EXPECT_FALSE(fx.Type("7").has_value());
}

TEST(Race, AnEditAboveTheCountedLinesIsCountedAgain) {
    TRaceFixture fx;
    fx.Type("5");
    fx.Type("5");
    // The operator retypes the first line and rebuilds: only one 5 is left above the caret.
    fx.passingList.SetText("6\n5\n");
    // Rebuild recounts the list, so the next 5 is counted as lap 2, not lap 3.
    fx.race.Rebuild(fx.settings);
    const auto confirmed = fx.Type("5");
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->Placement.lap, 2);
}

TEST(Race, RegistrationTimesConfirmedLinesAndAlignsWhenSwitchedOff) {
    TRaceFixture fx;
    // Switching on sets the race start to the clock's current time.
    const TTimingLabels on = fx.race.SwitchRegistration(true);
    EXPECT_EQ(on.Clock, QString("0:00:00"));
    EXPECT_TRUE(fx.race.Registering());
    EXPECT_EQ(fx.race.RaceStart(), 45000.5);
    fx.clock.Advance(123.12 * kSecond);
    auto confirmed = fx.Type("7");
    ASSERT_TRUE(confirmed && confirmed->Timing);
    // The lap-time label is the number, a colon and the lap since the race start, 123.12 s shown
    // as 2:03.120.
    EXPECT_EQ(confirmed->Timing->LapTime, QString("7: 2:03.120"));
    fx.clock.Advance(61.5 * kSecond);
    confirmed = fx.Type("7");
    ASSERT_TRUE(confirmed && confirmed->Timing);
    // The second lap of 61.5 s is the fastest and is shown with its lap number.
    EXPECT_EQ(confirmed->Timing->FastestLap, QString("2 in 1:01.500"));
    // 123.12 + 61.5 = 184.62 s, shown in whole seconds as 0:03:04.
    EXPECT_EQ(fx.race.ClockText(), QString("0:03:04"));
    // A start number corrected in the list keeps its time once registration goes off.
    fx.passingList.SetText("7\n8\n");
    // Switching off returns no clock label.
    EXPECT_EQ(fx.race.SwitchRegistration(false).Clock, std::nullopt);
    EXPECT_FALSE(fx.race.Registering());
    ASSERT_EQ(fx.race.TimeList().size(), size_t(2));
    EXPECT_EQ(fx.race.TimeList()[1].Text, QString("8"));
    // The second time entry takes the corrected text "8" and keeps its time, 184.62 s after the
    // start.
    EXPECT_NEAR(fx.race.TimeList()[1].Record->PassTime, 45000.5 + 184.62 * kSecond, 1e-9);
}

TEST(Race, FlagLineGoesOnALineOfItsOwnAtTheEnd) {
    const struct {
        const char* before;
        const char* after;
        int line;
    } cases[] = {{"", "vlag\n", 0},
                 // The flag's line is ended too, so the next number typed is a line of its own.
                 {"5", "5\nvlag\n", 1},
                 {"5\n", "5\nvlag\n", 1},
                 {"\n", "\nvlag\n", 1},
                 {"5\n6\n", "5\n6\nvlag\n", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        TRaceFixture fx;
        fx.passingList.SetText(c.before);
        // The flag is timed at this clock value even though registration is off.
        fx.clock.Set(45001.25);
        EXPECT_EQ(fx.race.InsertFlagLine(), c.line);
        EXPECT_EQ(fx.passingList.Text(), QString(c.after));
        EXPECT_TRUE(fx.race.Modified());
        // Timed whether or not registration is on.
        ASSERT_EQ(fx.race.TimeList().size(), size_t(1));
        const TTimeEntry& entry = fx.race.TimeList()[0];
        EXPECT_EQ(entry.Text, QString("vlag"));
        EXPECT_EQ(entry.Record->LineIndex, c.line);
        // The flag's record has lap number 0.
        EXPECT_EQ(entry.Record->LapNo, 0);
        EXPECT_EQ(entry.Record->PassTime, 45001.25);
    }
}

TEST(Race, FlagLineIsRemovedOnlyForTheCommandAndOnlyWhileItIsAFlag) {
    const struct {
        const char* text;
        int command;
        int line;
        bool removed;
        const char* after;
    } cases[] = {
        {"4\nvlag\n5\n", kRemoveFlagCommand, 1, true, "4\n5\n"},
        {"4\nvlag\n5\n", kRemoveFlagCommand + 1, 1, false, "4\nvlag\n5\n"},
        {"4\nvlag\n5\n", kRemoveFlagCommand, 0, false, "4\nvlag\n5\n"},
        {"4\nvlag\n5\n", kRemoveFlagCommand, 3, false, "4\nvlag\n5\n"},
        {"4\nvlag\n5\n", kRemoveFlagCommand, -1, false, "4\nvlag\n5\n"},
        {"VLAG\n5\n", kRemoveFlagCommand, 0, true, "5\n"},
        {"4\nVlag", kRemoveFlagCommand, 1, true, "4"},
        {"vlag", kRemoveFlagCommand, 0, true, ""},
        {"vlag\n", kRemoveFlagCommand, 0, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " line " + std::to_string(c.line));
        TRaceFixture fx;
        fx.passingList.SetText(c.text);
        // The flag is removed only for kRemoveFlagCommand and a line index in range whose text is
        // the flag in any letter case; removing a last line without a newline also drops the
        // newline before it, so "4\nVlag" becomes "4".
        EXPECT_EQ(fx.race.RemoveFlagLine(c.command, c.line), c.removed);
        EXPECT_EQ(fx.passingList.Text(), QString(c.after));
    }
}

TEST(Race, ReadoutOnlyOutsideLiveMode) {
    TRaceFixture fx;
    TypeTimedRace(fx);
    // In live mode the readout keeps what is shown.
    EXPECT_EQ(fx.race.CellReadout(2, 1).Action, TCellReadout::TAction::Keep);
    fx.race.SetLiveMode(false);
    // The chart is rebuilt after leaving live entry, so the readout works on the rebuilt chart.
    fx.race.Rebuild(fx.settings);
    // 5 passed at 61.25 s and 183.75 s: its second lap took 2:02.500 over 1100 m.
    const TCellReadout readout = fx.race.CellReadout(2, 1);
    // 1.1 km in 122.5 s is 1.1 / (122.5 / 3600) = 32.33 km/h, shown with a decimal comma.
    EXPECT_EQ(readout, TCellReadout::Set("5: 2:02.500 = 32,33 km/u"));
}

namespace {
// A race with hostile times: random passing-list lines and a time list that only partly matches them, records
// missing, times out of order or not numbers at all, read with random result options.
TRecoveryState RandomState(std::mt19937& random) {
    // Draws an int from lo to hi, both included.
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // Numbers, a letter in both cases, the flag and an empty line are picked at random for lines
    // and time entries alike.
    const QString riders[] = {"1", "2", "3", "7", "a", "A", "vlag", ""};
    TRecoveryState state;
    const int lines = uniform(2, 40);
    for (int i = 0; i < lines; ++i)
        state.PassingText += riders[uniform(0, 7)] + u'\n';
    double t = 45000.5;
    for (int k = uniform(0, 45); k > 0; --k) {
        TTimeEntry entry{riders[uniform(0, 7)], std::nullopt};
        // Steps run from -5 to 90 s, so times may go backwards.
        t += uniform(-5, 90) * kSecond;
        // Nine entries in ten get a record, and one record in fifty has a NaN time.
        if (uniform(0, 9) > 0)
            entry.Record = TDataRec{uniform(0, 49) == 0 ? std::numeric_limits<double>::quiet_NaN() : t, 0,
                                    uniform(-1, lines), uniform(0, 6)};
        state.TimeList.push_back(entry);
    }
    // One state in ten has no race start.
    state.RaceStart = uniform(0, 9) == 0 ? 0 : 45000.5;
    state.CircuitLength = uniform(0, 2000);
    return state;
}
} // namespace

TEST(Race, LapTimesAgreeWithTheReadoutCellByCell) {
    // A fixed seed gives the same sequence on every run.
    std::mt19937 random(2024);
    int timed = 0;
    int untimed = 0;
    for (int run = 0; run < 400; ++run) {
        TRaceFixture fx;
        // Every fourth run uses the typed race; the rest restore a random state with random result
        // flags from 0 to 31.
        if (run % 4 == 0) {
            TypeTimedRace(fx);
        } else {
            fx.race.Restore(RandomState(random));
            fx.settings.ResultFlags = std::uniform_int_distribution<int>(0, 31)(random);
        }
        // The race leaves live entry and rebuilds, so the chart has lap times and readouts.
        fx.race.SetLiveMode(false);
        fx.race.Rebuild(fx.settings);
        std::map<std::pair<int, int>, TTimedLap> lapTimes;
        for (const TTimedLap& lap : fx.race.LapTimes())
            lapTimes[{lap.Lap, lap.Row}] = lap;
        const TStringGrid& grid = fx.race.Grid();
        const int result = FindColumn(grid, kResultHeader);
        // FindColumn gives 0 when there is no result column; then every column after the first is
        // a lap column.
        const int lastLap = result != 0 ? result - 1 : grid.ColCount() - 1;
        size_t cells = 0;
        for (int c = 1; c <= lastLap; ++c) {
            for (int r = 1; r < grid.RowCount(); ++r) {
                const QString& s = grid.Cell(c, r);
                if (s.isEmpty())
                    continue;
                SCOPED_TRACE("run " + std::to_string(run) + " cell " + std::to_string(c) + "," + std::to_string(r));
                const TCellReadout readout = fx.race.CellReadout(c, r);
                const auto lap = lapTimes.find({c, r});
                // A cell without a lap time may not show a lap-time readout.
                if (lap == lapTimes.end()) {
                    EXPECT_NE(readout.Action, TCellReadout::TAction::Set) << readout.Text.toStdString();
                    ++untimed;
                    continue;
                }
                ++cells;
                ++timed;
                EXPECT_EQ(lap->second.StartNumber, s);
                ASSERT_EQ(readout.Action, TCellReadout::TAction::Set);
                // The readout starts with the number, ": ", the lap time as FormatLapTime gives
                // it, and " = ".
                EXPECT_TRUE(readout.Text.startsWith(s + ": " + FormatLapTime(lap->second.Duration, kDutch) + " = "))
                    << readout.Text.toStdString();
            }
        }
        // Every lap time belongs to a non-empty lap cell.
        EXPECT_EQ(cells, lapTimes.size());
    }
    // The comparison only means something if both kinds of cell turn up often.
    EXPECT_GT(timed, 1000);
    EXPECT_GT(untimed, 1000);
}

TEST(Race, PrintsWithTheStoredOptionsOrTheFirstUseOnes) {
    TRaceFixture fx;
    TypeTimedRace(fx);
    fx.race.SetLiveMode(false);
    fx.race.Rebuild(fx.settings);

    FakePrinterDevice printer;
    QStringList questions;
    // PrintWithStoredOptions reads the print options from the record and asks the same page-count
    // question.
    const TPrintJobOutcome printed = fx.race.PrintWithStoredOptions(printer, fx.settings, [&](const QString& q) {
        questions << q;
        return true;
    });
    EXPECT_EQ(printed.End, TPrintJobEnd::Printed);
    EXPECT_EQ(questions, QStringList({"Er is 1 pagina. Uitslagen printen ?"}));
    EXPECT_EQ(printer.Count(FakePrinterDevice::Kind::EndDoc), 1);
    EXPECT_EQ(printer.misuse, 0);
    // The first-use font, and the first-use result colour on the result column.
    EXPECT_EQ(printer.Of(FakePrinterDevice::Kind::SetFont).front().font.Name, QString("Arial"));
    bool redResult = false;
    for (const auto& call : printer.Of(FakePrinterDevice::Kind::SetFont))
        redResult = redResult || call.font.Color == 0x0000FF;
    EXPECT_TRUE(redResult);

    FakePrinterDevice declined;
    EXPECT_EQ(fx.race.PrintWithStoredOptions(declined, fx.settings, [](const QString&) { return false; }).End,
              TPrintJobEnd::Declined);
    EXPECT_EQ(declined.Count(FakePrinterDevice::Kind::EndDoc), 0);
    EXPECT_EQ(declined.Count(FakePrinterDevice::Kind::Text), 0);

    FakePrinterDevice broken;
    // The recording printer refuses BeginDoc, and its message becomes the outcome's Error.
    broken.failBeginDoc = true;
    const TPrintJobOutcome failed =
        fx.race.PrintWithStoredOptions(broken, fx.settings, [](const QString&) { return true; });
    EXPECT_EQ(failed.End, TPrintJobEnd::Failed);
    EXPECT_EQ(failed.Error, QString("BeginDoc refused"));
}

TEST(Race, PrintsTheWholeChartWhenResultsOnlyHasNoResultToPrint) {
    TRaceFixture fx;
    TypeTimedRace(fx);
    // Live entry on: the chart has no result column.
    fx.race.Rebuild(fx.settings);
    ASSERT_FALSE(fx.race.HasResult());
    TSettingsRec stored = fx.settings;
    SetFirstUsePrintSettings(stored);
    stored.PrintSettingsMarker = 2;
    stored.PrintOrientation = kOrientationLandscape;
    TSettingsRec resultsOnly = stored;
    // The two records differ only in results only.
    resultsOnly.PrintFlags |= pfResultsOnly;
    FakePrinterDevice whole;
    FakePrinterDevice asked;
    const auto yes = [](const QString&) { return true; };
    ASSERT_EQ(fx.race.PrintWithStoredOptions(whole, stored, yes).End, TPrintJobEnd::Printed);
    ASSERT_EQ(fx.race.PrintWithStoredOptions(asked, resultsOnly, yes).End, TPrintJobEnd::Printed);
    // With no result column, results only prints the whole chart: the same calls and the same
    // number of texts on page 1.
    EXPECT_EQ(asked.KindsInOrder(), whole.KindsInOrder());
    EXPECT_EQ(asked.TextsOnPage(1).size(), whole.TextsOnPage(1).size());
    // The stored orientation is set before the document starts.
    ASSERT_FALSE(whole.Of(FakePrinterDevice::Kind::SetOrientation).empty());
    EXPECT_EQ(whole.Of(FakePrinterDevice::Kind::SetOrientation).front().orientation, TPrinterOrientation::Landscape);
    // The very first device call sets the orientation.
    EXPECT_EQ(whole.calls.front().kind, FakePrinterDevice::Kind::SetOrientation);
}

namespace {
// Six riders in the same order, `laps` times.
void TypeRegularLaps(TRaceFixture& fx, int laps) {
    // Each lap is the six numbers 10 to 15, one line each.
    for (int lap = 0; lap < laps; ++lap)
        for (int r = 10; r <= 15; ++r)
            fx.Type(QString::number(r));
}
} // namespace

TEST(Race, ConfirmedLineCarriesItsWarningAndLeavesTheChartAlone) {
    TRaceFixture fx;
    // 18 lines, three laps of 10 to 15, at indices 0 to 17.
    TypeRegularLaps(fx, 3);
    const auto clean = fx.Type("10");
    ASSERT_TRUE(clean);
    EXPECT_FALSE(clean->Warning);
    EXPECT_FALSE(clean->WarningsRechecked);
    const QString chartBefore = fx.race.CopyText(TCopyContent::WholeChart);
    const auto twice = fx.Type("10");
    ASSERT_TRUE(twice);
    ASSERT_TRUE(twice->Warning);
    EXPECT_EQ(twice->Warning->Line, 19);
    EXPECT_EQ(twice->Warning->Text, QString("Let op: 10 twee keer achter elkaar"));
    EXPECT_FALSE(twice->WarningsRechecked);
    // Placed as any passing is; the warning only points at its cell.
    EXPECT_EQ(std::pair(twice->Placement.lap, twice->Placement.row), std::pair(5, 1));
    // WarningCells ties warning 0 to cell (5, 1).
    const std::vector<TWarningCell> cells = fx.race.WarningCells();
    ASSERT_EQ(cells.size(), size_t(1));
    EXPECT_EQ(cells[0].Cell, (TGridCell{5, 1}));
    EXPECT_EQ(cells[0].Warning, 0);
    EXPECT_NE(fx.race.CopyText(TCopyContent::WholeChart), chartBefore); // the passing itself is in the chart
    // A rebuild finds the same single warning at the same cell.
    fx.race.Rebuild(fx.settings);
    EXPECT_EQ(fx.race.Check().Warnings().size(), size_t(1));
    EXPECT_EQ(fx.race.WarningCells()[0].Cell, (TGridCell{5, 1}));
}

TEST(Race, AnEditAboveIsCheckedAgainOnTheNextConfirmedLine) {
    TRaceFixture fx;
    TypeRegularLaps(fx, 3);
    fx.Type("10");
    fx.Type("10");
    ASSERT_EQ(fx.race.Check().Warnings().size(), size_t(1));
    // The operator corrects the second 10 into 11 and goes on.
    QStringList lines = fx.passingList.AllLines();
    // Index 19 holds the second 10.
    lines[19] = QStringLiteral("11");
    fx.passingList.SetText(lines.join(u'\n') + u'\n');
    const auto next = fx.Type("12");
    ASSERT_TRUE(next);
    // The next confirmed line rechecks the edited list and reports that it did; the warning is
    // gone.
    EXPECT_TRUE(next->WarningsRechecked);
    EXPECT_FALSE(next->Warning);
    EXPECT_TRUE(fx.race.Check().Warnings().empty());
}

TEST(Race, OpenedRaceIsCheckedWithItsTimesWhenAskedAndEntryListAndLimitsRecheck) {
    QTemporaryDir dir;
    TRaceFixture fx;
    // A timed race: five laps of a minute for rider 5, the fifth only half a minute.
    fx.race.SwitchRegistration(true);
    // Passings at 60, 120, 180, 240 and 270 s.
    for (const double seconds : {60.0, 60.0, 60.0, 60.0, 30.0}) {
        fx.clock.Advance(seconds * kSecond);
        fx.Type("5");
    }
    fx.race.SwitchRegistration(false);
    const QString path = dir.filePath("race.txt");
    ASSERT_TRUE(fx.race.Save(path).Complete());

    TRaceFixture other;
    // Opening checks the race with its saved times: the 30 s lap is flagged SNEL against the usual
    // minute.
    ASSERT_TRUE(other.race.Open(path, other.settings).Ok());
    ASSERT_EQ(other.race.Check().Warnings().size(), size_t(1));
    EXPECT_EQ(other.race.Check().Warnings()[0].Code(), QString("SNEL"));
    EXPECT_EQ(other.race.Check().Warnings()[0].Text, QString("Let op: 5 ronde van 0:30.000, gewoonlijk 1:00.000"));

    TPlausibilityLimits limits;
    limits.CheckShortLap = false;
    // Turning the short-lap check off clears that warning.
    other.race.SetCheckLimits(limits);
    EXPECT_TRUE(other.race.Check().Warnings().empty());
    // A number not on the entry list, once, at his first passing.
    other.race.SetEntryFilter(EntryFilterFromNumbers({QStringLiteral("6")}));
    ASSERT_EQ(other.race.Check().Warnings().size(), size_t(1));
    EXPECT_EQ(other.race.Check().Warnings()[0].Line, 0);
    EXPECT_EQ(other.race.Check().Warnings()[0].Text, QString("Onbekend startnummer: 5"));

    // The race's own entry list does the same, matching numbers as the list does ("5 " is rider 5); an empty list
    // points at nothing.
    other.race.SetEntries(*ImportEntryList(QByteArray("Nr;Naam\n6;Zes\n")).List);
    // Entries holding only 6 give the same single warning.
    EXPECT_EQ(other.race.Check().Warnings().size(), size_t(1));
    // Setting entries replaces the filter set above; "5 " matches 5, so nothing is warned.
    other.race.SetEntries(*ImportEntryList(QByteArray("Nr;Naam\n5 ;Vijf\n")).List);
    EXPECT_TRUE(other.race.Check().Warnings().empty());
    other.race.SetEntries(TEntryList());
    // An empty list checks nothing.
    EXPECT_TRUE(other.race.Check().Warnings().empty());
}
