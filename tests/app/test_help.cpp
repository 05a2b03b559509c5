/*
 * Tests how the help is found and shown. An existing file at the path given to SetHelpFile is used
 * before the user's data folder; when that file is missing, a share/kalvitor folder beside the
 * binary's folder is tried before the data folder, and with nothing found no window appears.
 * ShowHelpTopic opens one shared help window, scrolled to the anchor "context-N" for the number it
 * gets, and F1 in the main window's widgets and in each dialog picks its own number. The help path
 * and the window are global, so cleanup closes the window, deletes written files and clears the
 * path for the next test.
 */
#include "AppTestSupport.h"

#include "Vergelijk.h"

#include "ChartView.h"
#include "CopyVraag.h"
#include "HelpSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBrowser>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// The twelve context numbers: SmallHelp writes an anchor for each, and the last test needs each
// exactly once in the real file.
const int kContexts[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};

// The shipped help file, found from the test data folder.
QString RealHelpFile() {
    return QStringLiteral(KALVITOR_TEST_DATA "/../../resources/help/kalvitor.html");
}

// Creates missing parent folders first. A failed QVERIFY here returns from this helper only; the
// failure is recorded, but the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A small help document with a topic per context, each long enough to need scrolling.
QByteArray SmallHelp(const QByteArray& title) {
    // Forty paragraphs per topic push each later topic below the first screen, so showing it needs
    // a scroll value above 0.
    QByteArray html = "<html><body><h1>" + title + "</h1>";
    for (int context : kContexts) {
        // Each anchor carries both an id and a name with the same "context-N" value.
        html += "<h2><a id=\"context-" + QByteArray::number(context) + "\" name=\"context-" +
                QByteArray::number(context) + "\">Topic " + QByteArray::number(context) + "</a></h2>";
        for (int i = 0; i < 40; ++i)
            html += "<p>text</p>";
    }
    return html + "</body></html>";
}

// Null when no help window is open.
QTextBrowser* Browser() {
    QWidget* window = HelpWindow();
    return window ? window->findChild<QTextBrowser*>() : nullptr;
}

// Closing is followed by a flush of deferred deletions, so a window that deletes itself later is
// gone before HelpWindow() is asked again.
void CloseHelpWindow() {
    if (QWidget* window = HelpWindow()) {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
} // namespace

class HelpTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    QString besideProgram;
    QString installed;

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        // The user's and the system's data folders are this test's own, so an installed copy never interferes.
        qputenv("XDG_DATA_HOME", folder.filePath("data-home").toUtf8());
        qputenv("XDG_DATA_DIRS", folder.filePath("data-dirs").toUtf8());
        const QString nextToBin = QCoreApplication::applicationDirPath() + "/../share/kalvitor/kalvitor.html";
        // A real file there would be found before the data folder and break
        // fallsBackToTheInstalledDataFolder, so the whole test case is skipped.
        if (QFileInfo::exists(nextToBin))
            QSKIP("a help file lies in the share folder beside the test's bin folder");
        // Only paths are set here; each test writes the files it needs.
        besideProgram = folder.filePath("program/kalvitor.html");
        installed = folder.filePath("data-home/kalvitor/kalvitor.html");
    }

    void cleanup() {
        CloseHelpWindow();
        QFile::remove(besideProgram);
        QFile::remove(installed);
        // An empty path, so no file is set when the next test starts.
        SetHelpFile(QString());
    }

    void showsTheTopicAtItsAnchor() {
        WriteFile(besideProgram, SmallHelp("beside"));
        SetHelpFile(besideProgram);
        ShowHelpTopic(20);
        QVERIFY(HelpWindow());
        QVERIFY(HelpWindow()->isVisible());
        QCOMPARE(Browser()->source().toLocalFile(), besideProgram);
        QCOMPARE(Browser()->source().fragment(), QString("context-20"));
        // Topic 20 lies below topic 10's forty paragraphs, so reaching its anchor needs a scroll.
        QVERIFY(Browser()->verticalScrollBar()->value() > 0);

        // The same window moves on to the next topic.
        QWidget* window = HelpWindow();
        ShowHelpTopic(40);
        // The same window is reused, not opened again.
        QCOMPARE(HelpWindow(), window);
        QCOMPARE(Browser()->source().fragment(), QString("context-40"));
    }

    void showsNothingWithoutAFile() {
        SetHelpFile(besideProgram);
        // besideProgram was never written and the data folders are empty, so nothing is found.
        QCOMPARE(LocateHelpFile(), QString());
        ShowHelpTopic(20);
        QVERIFY(!HelpWindow());
        SetHelpFile(QString());
        ShowHelpTopic(10);
        QVERIFY(!HelpWindow());
        // No top-level widget is visible, so no message box appeared either.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!widget->isVisible());
    }

    void fallsBackToTheInstalledDataFolder() {
        WriteFile(installed, SmallHelp("installed"));
        SetHelpFile(besideProgram);
        // Canonical paths are compared, because the found path may be spelled differently from the
        // one written.
        QCOMPARE(QFileInfo(LocateHelpFile()).canonicalFilePath(), QFileInfo(installed).canonicalFilePath());
        ShowHelpTopic(30);
        QVERIFY(HelpWindow());
        QCOMPARE(QFileInfo(Browser()->source().toLocalFile()).canonicalFilePath(),
                 QFileInfo(installed).canonicalFilePath());
        QCOMPARE(Browser()->source().fragment(), QString("context-30"));
        QVERIFY(Browser()->toPlainText().contains("installed"));
    }

    void findsTheShareFolderBesideTheBinFolder() {
        // Installed as <prefix>/bin/kalvitor with its help in <prefix>/share/kalvitor.
        const QString shared = QCoreApplication::applicationDirPath() + "/../share/kalvitor/kalvitor.html";
        // The guard runs even when a check fails. rmdir removes only empty folders, so a share
        // folder holding other files stays.
        const auto removeShared = qScopeGuard([&shared] {
            QFile::remove(shared);
            QDir().rmdir(QFileInfo(shared).absolutePath());
            QDir().rmdir(QFileInfo(shared).absolutePath() + "/..");
        });
        WriteFile(shared, SmallHelp("shared"));
        WriteFile(installed, SmallHelp("installed"));
        SetHelpFile(besideProgram);
        // With the set path missing, the share folder beside bin is found before the user's data
        // folder.
        QCOMPARE(QFileInfo(LocateHelpFile()).canonicalFilePath(), QFileInfo(shared).canonicalFilePath());
        ShowHelpTopic(50);
        QVERIFY(Browser()->toPlainText().contains("shared"));
        QCOMPARE(Browser()->source().fragment(), QString("context-50"));
    }

    void prefersTheFileBesideTheProgram() {
        WriteFile(installed, SmallHelp("installed"));
        WriteFile(besideProgram, SmallHelp("beside"));
        SetHelpFile(besideProgram);
        // An existing file at the set path is returned exactly as it was given.
        QCOMPARE(LocateHelpFile(), besideProgram);
        ShowHelpTopic(10);
        QVERIFY(Browser()->toPlainText().contains("beside"));
    }

    void helpCommandOpensTheLapChartTopic() {
        TWindowFixture fx;
        WriteFile(besideProgram, SmallHelp("beside"));
        SetHelpFile(besideProgram);
        // The Help command opens topic 10.
        QVERIFY(fx.Trigger("Help1"));
        QVERIFY(HelpWindow());
        QCOMPARE(Browser()->source().fragment(), QString("context-10"));
    }

    void f1OverThePassingListAndTheChart() {
        TWindowFixture fx;
        WriteFile(besideProgram, SmallHelp("beside"));
        SetHelpFile(besideProgram);
        fx.Memo1()->setFocus();
        // F1 in the passing list opens topic 50.
        QTest::keyClick(fx.Memo1(), Qt::Key_F1);
        QVERIFY(HelpWindow());
        QCOMPARE(Browser()->source().fragment(), QString("context-50"));
        // F1 is taken by the help: nothing is typed into the passing list.
        QCOMPARE(fx.Memo1()->toPlainText(), QString());

        // F1 in the chart switches the same window to topic 10.
        QTest::keyClick(fx.StringGrid1(), Qt::Key_F1);
        QCOMPARE(Browser()->source().fragment(), QString("context-10"));
    }

    void f1WithoutAFileOpensNothing() {
        TWindowFixture fx;
        SetHelpFile(besideProgram);
        QTest::keyClick(fx.Memo1(), Qt::Key_F1);
        // With the file missing, F1 opens nothing.
        QVERIFY(!HelpWindow());
    }

    void f1InTheResultOptionsDialog() {
        TWindowFixture fx;
        WriteFile(besideProgram, SmallHelp("beside"));
        SetHelpFile(besideProgram);
        QString fragment;
        QWidget* ownerWhileOpen = nullptr;
        QWidget* dialogSeen = nullptr;
        AnswerNextDialog([&](QWidget* dialog) {
            dialogSeen = dialog;
            // F1 goes to the widget that has focus, or to the dialog itself when none does.
            QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
            QTest::keyClick(focus, Qt::Key_F1);
            if (QTextBrowser* browser = Browser())
                fragment = browser->source().fragment();
            ownerWhileOpen = HelpWindow() ? HelpWindow()->parentWidget() : nullptr;
            // Button2 closes the dialog so that Trigger returns.
            dialog->findChild<QPushButton*>("Button2")->click();
        });
        QVERIFY(fx.Trigger("Uitslagen1"));
        QCOMPARE(dialogSeen->objectName(), QString("UitslagInstel"));
        QCOMPARE(fragment, QString("context-20"));
        // Opened from a modal dialog, the help belongs to it so that the dialog does not block it ...
        QCOMPARE(ownerWhileOpen, dialogSeen);
        // ... and once the dialog is closed it stays open on its own.
        QVERIFY(HelpWindow());
        QVERIFY(HelpWindow()->isVisible());
        QVERIFY(!HelpWindow()->parentWidget());
    }

    void f1InTheDialogsOfTheEntryListCheckCompareStatusAndEvent() {
        TWindowFixture fx;
        WriteFile(besideProgram, SmallHelp("beside"));
        SetHelpFile(besideProgram);
        // Each case gives the command, the dialog's object name and the topic its F1 must open;
        // both check dialogs share topic 70.
        const struct {
            const char* action;
            const char* dialog;
            const char* topic;
        } cases[] = {
            {"Deelnemers1", "Deelnemers", "context-60"},
            {"Controle1", "Controle", "context-70"},
            {"Controleinstellingen1", "ControleInstellingen", "context-70"},
            {"Statusenstraffen1", "StatusStraf", "context-90"},
            {"Evenement1", "Evenement", "context-120"},
        };
        for (const auto& c : cases) {
            QString fragment, seen;
            AnswerNextDialog([&](QWidget* dialog) {
                seen = dialog->objectName();
                QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
                QTest::keyClick(focus, Qt::Key_F1);
                if (QTextBrowser* browser = Browser())
                    fragment = browser->source().fragment();
                // Rejecting each dialog returns control to Trigger for the next case.
                qobject_cast<QDialog*>(dialog)->reject();
            });
            QVERIFY2(fx.Trigger(c.action), c.action);
            QCOMPARE(seen, QString(c.dialog));
            QCOMPARE(fragment, QString(c.topic));
            // The window is closed between cases, so each case's F1 has to open it anew.
            CloseHelpWindow();
        }
        // The compare window is built directly with a file name and two numbers and shown without
        // a modal loop.
        TVergelijk compare("ander.txt", {"1", "2"}, fx.form.get());
        compare.show();
        QVERIFY(QTest::qWaitForWindowExposed(&compare));
        QTest::keyClick(&compare, Qt::Key_F1);
        QVERIFY(HelpWindow());
        QCOMPARE(Browser()->source().fragment(), QString("context-80"));
    }

    void f1InTheCopyDialog() {
        TWindowFixture fx;
        WriteFile(besideProgram, SmallHelp("beside"));
        SetHelpFile(besideProgram);
        TCopyData dialog(fx.form.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(dialog.Button1, Qt::Key_F1);
        QVERIFY(HelpWindow());
        QCOMPARE(Browser()->source().fragment(), QString("context-40"));
    }

    void f1InThePrintDialog() {
        TWindowFixture fx;
        WriteFile(besideProgram, SmallHelp("beside"));
        SetHelpFile(besideProgram);
        // Three passings give the grid more than two rows, which the print command needs.
        for (const char* number : {"1", "2", "3"})
            fx.TypeLine(QString::fromLatin1(number));
        QVERIFY(fx.Race().Grid().RowCount() > 2);
        QVERIFY(fx.Trigger("Kalvitormaken1")); // brings the print button up to date
        QString fragment;
        QString dialogName;
        AnswerNextDialog([&](QWidget* dialog) {
            dialogName = dialog->objectName();
            QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
            QTest::keyClick(focus, Qt::Key_F1);
            if (QTextBrowser* browser = Browser())
                fragment = browser->source().fragment();
            dialog->findChild<QPushButton*>("Button2")->click();
        });
        // ToolButton6 opens the print dialog named "printen".
        QVERIFY(fx.Trigger("ToolButton6"));
        QCOMPARE(dialogName, QString("printen"));
        QCOMPARE(fragment, QString("context-30"));
    }

    void theRealHelpFileHasEveryTopic() {
        QFile file(RealHelpFile());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(RealHelpFile()));
        const QString html = QString::fromUtf8(file.readAll());
        // Pairs of anchor position and context number; sorting the pairs puts them in file order.
        std::vector<std::pair<qsizetype, int>> order;
        for (int context : kContexts) {
            const QString anchor = QStringLiteral("id=\"context-%1\"").arg(context);
            // Exactly one anchor per context, so no topic is missing or doubled.
            QCOMPARE(html.count(anchor), 1);
            order.emplace_back(html.indexOf(anchor), context);
        }
        // The document contains no script tags and no link tags.
        QVERIFY(!html.contains("<script", Qt::CaseInsensitive));
        QVERIFY(!html.contains("<link", Qt::CaseInsensitive));

        // Every anchor is one the help window can scroll to: in file order, each topic lies further down.
        std::sort(order.begin(), order.end());
        SetHelpFile(QFileInfo(RealHelpFile()).canonicalFilePath());
        // Starting at -1 lets a first topic at scroll value 0 pass.
        int previous = -1;
        for (const auto& [at, context] : order) {
            ShowHelpTopic(context);
            QVERIFY(HelpWindow());
            QCOMPARE(Browser()->source().fragment(), QStringLiteral("context-%1").arg(context));
            const int scrolled = Browser()->verticalScrollBar()->value();
            // Strictly greater: each later anchor has to scroll further, so an anchor too near the
            // end to scroll any further fails.
            QVERIFY2(scrolled > previous, qPrintable(QStringLiteral("context-%1").arg(context)));
            previous = scrolled;
        }
        // The document is read as UTF-8.
        QVERIFY(Browser()->toPlainText().contains(QStringLiteral("Kopiëren naar het klembord")));
    }
};

QTEST_MAIN(HelpTest)
#include "test_help.moc"
