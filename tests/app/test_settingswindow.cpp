/*
 * Checks how the main window loads, applies and saves its settings record and its preferences.
 * Most cases build a TWindowFixture, drive the window through its menu actions, and compare the
 * settings record, the fonts of the chart and the passing list, the chart's layout and the message
 * boxes shown. The preferences cases point Preferences at a path that cannot hold a file and
 * expect one warning, with the window still working. One case builds the form by hand inside a
 * watchdog, because what is planted there may be a FIFO.
 */
#include "AppTestSupport.h"

#include "FileDialogs.h"

#include "ChartView.h"
#include "RecentRacesMenu.h"
#include "WindowPlace.h"
#include "chart/Results.h"
#include "files/Settings.h"

#include "../core/Watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QToolButton>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <sys/stat.h>

class SettingsWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The fixture's callback writes a record with a new font and flags to the settings path before
    // the window paints. Every check after construction therefore shows what the first paint read
    // from that file.
    void firstPaintLoadsTheSettingsFileAndItsFont() {
        TWindowFixture fx([](TWindowFixture& f) {
            TSettingsRec stored = f.form->Settings();
            stored.ScreenFontName = "DejaVu Serif";
            stored.ScreenFontSize = 20;
            stored.ResultFlags = rfDetermineResult | rfShowLaps | rfMarkFinished;
            QFile file(f.form->SettingsPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(SettingsToBytes(stored));
        });
        QCOMPARE(fx.form->Settings().ResultFlags, rfDetermineResult | rfShowLaps | rfMarkFinished);
        QCOMPARE(fx.StringGrid1()->font().family(), QString("DejaVu Serif"));
        QCOMPARE(fx.StringGrid1()->font().pointSize(), 20);
        QCOMPARE(fx.Memo1()->font().pointSize(), 20);
        // The chart was re-measured in the new font and then a new race started.
        QCOMPARE(fx.Race().Grid().DefaultRowHeight(), QFontMetrics(fx.StringGrid1()->font()).height() + 2);
        QCOMPARE(fx.Cell(1, 0), QString("1"));
        // Later paints never load again.
        fx.form->Settings().ResultFlags = 3;
        fx.form->repaint();
        QCOMPARE(fx.form->Settings().ResultFlags, 3);
    }

    void withoutAFileTheStartupValuesStay() {
        TWindowFixture fx;
        QCOMPARE(fx.form->Settings().ResultFlags, 3);
        QCOMPARE(fx.form->Settings().MinLapPercent, 50);
        QCOMPARE(fx.form->Settings().ExtraLaps, 1);
        // The record keeps at most the first 31 characters of the family name, so the startup name
        // is the grid font's family cut to that length.
        QCOMPARE(fx.form->Settings().ScreenFontName, fx.StringGrid1()->font().family().left(31));
    }

    void savingReportsSuccessAndFailure() {
        TWindowFixture fx;
        // Saving sets the marker to 2, so starting from 1 shows that the save wrote it.
        fx.form->Settings().PrintSettingsMarker = 1;
        QVERIFY(fx.Trigger("Bewaarhuidigeinstellingen1"));
        QCOMPARE(MessageBoxes::Shown(), QStringList({"Instellingen zijn bewaard."}));
        // The saved record takes 220 bytes on disk.
        QCOMPARE(QFile(fx.form->SettingsPath()).size(), 220);
        QCOMPARE(fx.form->Settings().PrintSettingsMarker, 2);
        // A folder where the file should be: nothing can be written there.
        MessageBoxes::ClearShown();
        // With a folder at the settings path the write fails. The message names the path and says
        // a folder stands there.
        fx.form->SetSettingsPath(fx.folder.path());
        QVERIFY(fx.Trigger("Bewaarhuidigeinstellingen1"));
        QCOMPARE(MessageBoxes::Shown(),
                 QStringList({QString("Fout: instellingen niet kunnen bewaren!\n%1 (er staat een map met die naam)")
                                  .arg(fx.folder.path())}));
    }

    // The preferences cannot be written (a file stands where their folder should be): the first failure says so,
    // naming the file and why, and the run goes on without another word.
    void unwritablePreferencesWarnOnce() {
        TWindowFixture fx;
        // An ordinary file named "plain" becomes the parent of the preferences path, so no part of
        // the path below it can be a folder.
        QVERIFY(QFile(fx.folder.filePath("plain")).open(QIODevice::WriteOnly));
        const QString file = fx.folder.filePath("plain/kalvitor.conf");
        Preferences::SetFile(file);
        MessageBoxes::ClearShown();
        fx.TypeLine("7");
        // Each save records a recent race in the preferences, so each save tries to write them.
        // Only one warning may result.
        for (const char* name : {"eerste.txt", "tweede.txt"}) {
            FileDialogs::SetNextFileName(fx.folder.filePath(name));
            QVERIFY(fx.Trigger("Bewaren1"));
        }
        QCOMPARE(MessageBoxes::Shown(),
                 QStringList({QString("Let op: de voorkeuren (laatst geopende races, plaats van het venster) kunnen "
                                      "niet worden bewaard in %1 (een deel van het pad is geen map).")
                                  .arg(file)}));
        // The title names the second file, which shows the second save still went through after
        // the warning.
        QCOMPARE(fx.form->windowTitle(), QString("Kalvitor - tweede.txt"));
    }

    // Something else planted where the preferences are kept: the window starts as the program starts it, says once
    // which name cannot be used and why, keeps the races opened for the run, and leaves the planted thing alone.
    void preferencesThatAreNoFileNeitherHangTheStartNorAreTouched() {
        // Each case plants a FIFO or a folder either at the preferences path or at its lock path,
        // and names the reason the warning should give.
        const struct {
            const char* what;
            const char* planted;
            bool fifo;
            const char* reason;
        } cases[] = {
            {"a FIFO as the preferences", "kalvitor.conf", true, "geen gewoon bestand (een FIFO, apparaat of socket)"},
            {"a folder as the preferences", "kalvitor.conf", false, "geen bestand maar een map"},
            {"a FIFO as their lock", "kalvitor.conf.lock", true, "geen gewoon bestand (een FIFO, apparaat of socket)"},
            {"a folder as their lock", "kalvitor.conf.lock", false, "geen bestand maar een map"},
        };
        for (const auto& c : cases) {
            QTemporaryDir home;
            const QString file = home.filePath("kalvitor.conf");
            const QString planted = home.filePath(c.planted);
            // mkfifo with mode 0600 makes the FIFO, and QDir::mkdir makes the folder. Either must
            // succeed for the case to mean anything.
            QVERIFY(c.fifo ? ::mkfifo(QFile::encodeName(planted).constData(), 0600) == 0 : QDir().mkdir(planted));
            const QString race = home.filePath("zaterdag.txt");
            {
                QFile out(race);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write("5\r\n6\r\n");
            }
            // Test mode collects the message boxes in a list instead of showing them modally.
            MessageBoxes::SetTestMode(true);
            MessageBoxes::ClearShown();
            Preferences::SetFile(file);
            TFixedClock clock{45000.5};
            {
                // The watchdog is given the case name and thirty seconds. It is held while the
                // form exists: from startup and restoring the window place, through opening a
                // race, to keeping the window place.
                const TWatchdog watchdog(c.what, std::chrono::seconds(30));
                TForm1 form(clock, QLocale(QLocale::Dutch, QLocale::Netherlands));
                form.SetSettingsPath(home.filePath("kalvitor.kvs"));
                form.SetRecoveryFolder(home.filePath("herstel"));
                // Restoring the window place reads the preferences, and KeepWindowPlace at the end
                // writes them. So both the reading and the writing path meet the planted thing.
                RestoreWindowPlace(form);
                form.show();
                QVERIFY(QTest::qWaitForWindowExposed(&form));
                form.FormPaint();
                FileDialogs::SetNextFileName(race);
                auto* open = form.findChild<QAction*>("Openen1");
                QVERIFY(open && open->isEnabled());
                open->trigger();
                QCOMPARE(form.windowTitle(), QString("Kalvitor - zaterdag.txt"));
                // The race is first in the recent list although the preferences could not be
                // stored.
                QCOMPARE(form.findChild<TRecentRacesMenu*>("RecentRaces")->Races().value(0), race);
                KeepWindowPlace(form);
            }
            // Exactly two messages: the warning, given once and naming the planted path, then the
            // count from opening the two-line race.
            QCOMPARE(MessageBoxes::Shown(),
                     QStringList({QString("Let op: de voorkeuren (laatst geopende races, plaats van het venster) "
                                          "kunnen niet worden bewaard in %1 (%2).")
                                      .arg(planted, QString::fromLatin1(c.reason)),
                                  QString("Totaal 2 doorkomsten geteld.")}));
            const QFileInfo after(planted);
            // The planted thing is still there and of the same kind: a folder stays a folder, and
            // a FIFO never becomes a regular file.
            QCOMPARE(after.isDir(), !c.fifo);
            QCOMPARE(after.isFile(), false);
            // When only the lock was planted, the preferences file itself must not have been
            // created either.
            if (QString::fromLatin1(c.planted) != "kalvitor.conf")
                QVERIFY(!QFileInfo::exists(file));
        }
    }

    void screenFontCommandAppliesAndStoresTheFont() {
        TWindowFixture fx;
        AnswerNextDialog([](QWidget* dialog) {
            auto* fonts = qobject_cast<QFontDialog*>(dialog);
            QVERIFY(fonts);
            QFont font("DejaVu Sans Mono");
            font.setPointSize(15);
            font.setBold(true);
            fonts->setCurrentFont(font);
            fonts->accept();
        });
        QVERIFY(fx.Trigger("Lettertype1"));
        QCOMPARE(fx.form->Settings().ScreenFontName, QString("DejaVu Sans Mono"));
        QCOMPARE(fx.form->Settings().ScreenFontSize, 15);
        // A bold font is stored as style 1.
        QCOMPARE(fx.form->Settings().ScreenFontStyle, quint8(1));
        QCOMPARE(fx.Memo1()->font().family(), QString("DejaVu Sans Mono"));
        // Number columns are as wide as "888" in the chosen font.
        QCOMPARE(fx.Race().Grid().ColWidth(1), QFontMetrics(fx.StringGrid1()->font()).horizontalAdvance("888"));
    }

    void batchBuildWithLiveModeOffEndsWithTheResult() {
        TWindowFixture fx;
        fx.LiveButton1()->setChecked(false);
        // Seven lines with one "vlag" line hold six passings: riders 5 and 3 for three laps.
        fx.Memo1()->setPlainText("5\n3\n5\n3\nvlag\n5\n3\n");
        QVERIFY(fx.Trigger("Kalvitormaken1"));
        QCOMPARE(MessageBoxes::Shown(), QStringList({"Totaal 6 doorkomsten geteld."}));
        // Column 0 holds the positions and columns 1 to 3 the three laps, so the result lands in
        // column 4.
        const int result = 4;
        QCOMPARE(fx.Cell(result, 0), QString("Uitslag"));
        QCOMPARE(fx.Cell(result, 1), QString("5"));
        QCOMPARE(fx.Cell(result, 2), QString("3"));
        QCOMPARE(fx.Race().Grid().ColCount(), result + 1); // laps and finish marks are off by default
        // Highlighting stops at the result column.
        QCOMPARE(fx.Race().HighlightLimitCol(), result);
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "test_settingswindow.moc"
