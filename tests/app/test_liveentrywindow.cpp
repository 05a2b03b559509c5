// Live entry as an operator works the window: wherever the caret was put, whatever dialog is open and whatever edit
// was made, a typed passing lands at the end of the list and the chart is the one a batch build of the list gives.

#include "AppTestSupport.h"

#include "LayoutCheck.h"
#include "files/Recovery.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// Fourteen passings in which most riders come by twice and 51 and 68 once. Index 12 is "23", the
// thirteenth line, which the first test corrects.
const QStringList kRace = {"7", "12", "17", "23", "31", "44", "51", "68", "7", "12", "17", "44", "23", "31"};

// The chart a batch build (F9) makes of `text`, cell by cell, on a race of its own.
QStringList ShownChart(TRace& race) {
    // Joins each grid row's cells with '|' into one string, so that when two charts differ
    // QCOMPARE reports the first differing row as readable text.
    QStringList rows;
    for (int row = 0; row < race.Grid().RowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < race.Grid().ColCount(); ++col)
            cells << race.Grid().Cell(col, row);
        rows << cells.join(u'|');
    }
    return rows;
}

// Builds a second race from the text alone, with a fixed clock, a fixed text measure, the Dutch
// locale and startup settings at Arial 10. What it returns is what the window's chart must equal
// for the same list.
QStringList BatchChart(const QString& text) {
    TTextPassingList list(text);
    TFixedClock clock(45000.5);
    TFixedTextMeasure measure;
    TRace race(list, clock, QLocale(QLocale::Dutch, QLocale::Netherlands), measure);
    race.Rebuild(StartupSettings(TFontSpec{"Arial", 10, 0, 0}));
    return ShownChart(race);
}

// True for widgets that keep typed characters for themselves: line edits, spin boxes, text edits
// and editable combo boxes. A dialog whose focus sits on one of these would swallow the digits the
// test means for the list.
bool TakesText(const QWidget* widget) {
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           (combo && combo->isEditable());
}
} // namespace

// The chart shown is the one a batch build of the list gives.
#define VERIFY_CHART_IS_THE_LIST(fx) QCOMPARE(ShownChart((fx).Race()), BatchChart((fx).Memo1()->toPlainText()))

// Each test works a fresh window fixture with real key and mouse events on the passing list. It
// then compares the list's lines and, where the chart matters, the chart against a batch build of
// the same text.
class LiveEntryWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

    // Enters each line through the fixture in turn, the way an operator types passings one after
    // another.
    void TypeLines(const QStringList& lines) {
        for (const QString& line : lines)
            fx->TypeLine(line);
    }
    // Clicks the centre of the character at (line, column). The visibility check keeps a click
    // from landing outside the text and so testing nothing; a failed check returns from this
    // helper only.
    void ClickLine(int line, int column = 0) {
        TPassingListEdit* list = fx->Memo1();
        const QRect at = list->CharacterRect({line, column});
        QVERIFY2(list->viewport()->rect().contains(at.center()), "the line is in sight");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    }
    // Gives the notice's text only while the label is shown. An empty result therefore means
    // either that there is no label or that no correction or insertion is in progress.
    QString Notice() {
        auto* label = fx->form->findChild<QLabel*>("CorrectionNotice");
        return label && label->isVisible() ? label->text() : QString();
    }

private slots:
    // The clipboard is emptied so that a paste sees only what the test put there. Tests named
    // "afterACrash..." build their own fixtures, which leaves fx null for them.
    void init() {
        QGuiApplication::clipboard()->clear();
        if (!QByteArray(QTest::currentTestFunction()).startsWith("afterACrash"))
            fx = std::make_unique<TWindowFixture>();
    }
    void cleanup() {
        // fx is null after the crash tests, which clear the flag on their own fixtures.
        if (fx)
            fx->Memo1()->SetModified(false);
        fx.reset();
    }

    // ---- A new passing always goes to the end ----

    void aCorrectedEarlierLineKeepsTheNextPassingsAtTheEnd() {
        // ClickLine(12) lands on the thirteenth passing, "23", and End puts the caret after its
        // digits. Merely placing the caret shows no notice yet.
        TypeLines(kRace);
        ClickLine(12);
        QTest::keyClick(fx->Memo1(), Qt::Key_End);
        QCOMPARE(Notice(), QString());
        QTest::keyClick(fx->Memo1(), Qt::Key_Backspace);
        // From the first deleted character on, the window says that an old line is being changed.
        QCOMPARE(Notice(), QString("Correctie regel 13: Enter bevestigt, Esc herstelt"));
        QCOMPARE(fx->Memo1()->accessibleDescription(), Notice());
        QTest::keyClick(fx->Memo1(), Qt::Key_Backspace);
        QTest::keyClicks(fx->Memo1(), "32");
        QTest::keyClick(fx->Memo1(), Qt::Key_Return);
        QCOMPARE(Notice(), QString());
        QCOMPARE(fx->Memo1()->accessibleDescription(), QString());
        // Enter confirmed the line where it stands: no break, no passing placed.
        QCOMPARE(fx->Memo1()->LineCount(), kRace.size());
        fx->TypeLine("23");
        fx->TypeLine("31");
        // The corrected list is kRace with index 12 set to "32", followed by the two new passings.
        QStringList expected = kRace;
        expected[12] = "32";
        expected << "23"
                 << "31";
        QCOMPARE(fx->Memo1()->AllLines(), expected);
        // The caret sits on the line after the last passing: sixteen lines, so CaretLine is 16.
        QCOMPARE(fx->Memo1()->CaretLine(), expected.size());
        VERIFY_CHART_IS_THE_LIST(*fx);
    }

    void aCorrectionLeftOrCancelledSendsTheNextNumberToTheEnd_data() {
        QTest::addColumn<QKeySequence>("leave");
        QTest::addColumn<QString>("line2");
        QTest::newRow("Enter confirms") << QKeySequence(Qt::Key_Return) << "21";
        QTest::newRow("Down keeps the change") << QKeySequence(Qt::Key_Down) << "21";
        QTest::newRow("Up keeps the change") << QKeySequence(Qt::Key_Up) << "21";
        QTest::newRow("Escape puts the line back") << QKeySequence(Qt::Key_Escape) << "12";
    }

    void aCorrectionLeftOrCancelledSendsTheNextNumberToTheEnd() {
        QFETCH(QKeySequence, leave);
        QFETCH(QString, line2);
        TypeLines({"7", "12", "17", "23", "31"});
        // Column 2 of "12" is after both digits, so the two backspaces empty the line before "21"
        // is typed.
        ClickLine(1, 2);
        QTest::keyClick(fx->Memo1(), Qt::Key_Backspace);
        QTest::keyClick(fx->Memo1(), Qt::Key_Backspace);
        QTest::keyClicks(fx->Memo1(), "21");
        QCOMPARE(Notice(), QString("Correctie regel 2: Enter bevestigt, Esc herstelt"));
        QTest::keySequence(fx->Memo1(), leave);
        QCOMPARE(Notice(), QString());
        fx->TypeLine("44");
        fx->TypeLine("51");
        QCOMPARE(fx->Memo1()->AllLines(), QStringList({"7", line2, "17", "23", "31", "44", "51"}));
        VERIFY_CHART_IS_THE_LIST(*fx);
    }

    void aClickElsewhereKeepsTheCorrection() {
        TypeLines({"7", "12", "17"});
        ClickLine(0, 1);
        QTest::keyClick(fx->Memo1(), Qt::Key_Backspace);
        QTest::keyClicks(fx->Memo1(), "8");
        QVERIFY(!Notice().isEmpty());
        // Clicking the grid takes the caret out of the list. The corrected "8" stays, the notice
        // goes, and the next passing lands at the end.
        QTest::mouseClick(fx->StringGrid1()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(Notice(), QString());
        fx->TypeLine("5");
        QCOMPARE(fx->Memo1()->AllLines(), QStringList({"8", "12", "17", "5"}));
        VERIFY_CHART_IS_THE_LIST(*fx);
    }

    // Each row is one way of leaving the caret away from the end of the list before a number is
    // typed.
    void aNumberTypedAfterAClickASearchOrASelectionStartsANewLine_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << "click";
        QTest::newRow("selection") << "selection";
        QTest::newRow("ctrl+a") << "ctrl+a";
        QTest::newRow("search") << "search";
    }

    void aNumberTypedAfterAClickASearchOrASelectionStartsANewLine() {
        QFETCH(QString, how);
        TypeLines({"7", "12", "17", "7"});
        if (how == "click") {
            ClickLine(1, 1);
        } else if (how == "selection") {
            // Selects from the start of the list to column 1 of the third line.
            fx->Memo1()->Select({0, 0}, {2, 1});
        } else if (how == "ctrl+a") {
            QTest::keyClick(fx->Memo1(), Qt::Key_A, Qt::ControlModifier);
            // Ctrl+A selects every line, including the newline after the last one.
            QCOMPARE(fx->Memo1()->SelectedText(), QString("7\n12\n17\n7\n"));
        } else {
            // The start-number search runs on the grid cell chosen here.
            fx->StringGrid1()->SetCurrentCell(1, 2);
            QVERIFY(fx->Trigger("Zoekstartnummer1"));
        }
        fx->TypeLine("12");
        QCOMPARE(fx->Memo1()->AllLines(), QStringList({"7", "12", "17", "7", "12"}));
        // The new passing reaches the chart too: cell (2, 2) shows "12".
        QCOMPARE(fx->Cell(2, 2), QString("12"));
        VERIFY_CHART_IS_THE_LIST(*fx);
    }

    void insertPutsAForgottenNumberBetweenLines() {
        TypeLines({"7", "12", "7"});
        ClickLine(2);
        QTest::keyClick(fx->Memo1(), Qt::Key_Insert);
        QCOMPARE(Notice(), QString("Invoegen regel 3: Enter bevestigt, Esc herstelt"));
        QTest::keyClicks(fx->Memo1(), "17");
        QTest::keyClick(fx->Memo1(), Qt::Key_Return);
        QCOMPARE(fx->Memo1()->AllLines(), QStringList({"7", "12", "17", "7"}));
        VERIFY_CHART_IS_THE_LIST(*fx);
        // Escape takes an inserted line out again.
        ClickLine(1);
        QTest::keyClick(fx->Memo1(), Qt::Key_Insert);
        QTest::keyClicks(fx->Memo1(), "99");
        QTest::keyClick(fx->Memo1(), Qt::Key_Escape);
        QCOMPARE(fx->Memo1()->AllLines(), QStringList({"7", "12", "17", "7"}));
        fx->TypeLine("12");
        QCOMPARE(fx->Memo1()->AllLines(), QStringList({"7", "12", "17", "7", "12"}));
        VERIFY_CHART_IS_THE_LIST(*fx);
    }

    void theListsMenuInsertsALineWhereThePointerIs() {
        TypeLines({"7", "12", "7"});
        TPassingListEdit* list = fx->Memo1();
        QStringList offered;
        // The checks come straight after sendEvent, so the menu is worked from timers. The answer
        // polls every 10 ms until a popup exists, records the enabled "Regel" entries without the
        // shortcut part after the tab, triggers the insert entry and closes the menu.
        std::function<void()> answer = [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                QTimer::singleShot(10, answer);
                return;
            }
            for (QAction* action : menu->actions())
                if (action->isEnabled() && action->text().startsWith("Regel"))
                    offered << action->text().section(u'\t', 0, 0);
            for (QAction* action : menu->actions())
                if (action->text().startsWith("Regel &invoegen"))
                    action->trigger();
            menu->close();
        };
        QTimer::singleShot(0, answer);
        // The pointer is on the first character of the third line, given both in viewport and in
        // global coordinates.
        const QPoint at = list->CharacterRect({2, 0}).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &event);
        // Exactly two line entries are enabled, correct and insert, in the menu's order.
        QCOMPARE(offered, QStringList({"Regel &corrigeren", "Regel &invoegen"}));
        QCOMPARE(Notice(), QString("Invoegen regel 3: Enter bevestigt, Esc herstelt"));
        QTest::keyClicks(list, "17");
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(list->AllLines(), QStringList({"7", "12", "17", "7"}));
    }

    // ---- Other edits in live mode ----

    void undoInLiveModeReachesTheChart() {
        TypeLines({"7", "12", "17", "23"});
        // Whatever the two undo steps remove, the three lines typed afterwards must be the last
        // ones, and the chart must follow the resulting list.
        QTest::keyClick(fx->Memo1(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(fx->Memo1(), Qt::Key_Z, Qt::ControlModifier);
        TypeLines({"17", "23", "31"});
        QCOMPARE(fx->Memo1()->AllLines().mid(fx->Memo1()->LineCount() - 3), QStringList({"17", "23", "31"}));
        VERIFY_CHART_IS_THE_LIST(*fx);
    }

    void pastedLinesInLiveModeReachTheChart() {
        TypeLines({"7", "12"});
        // Three lines with a closing newline, pasted after "12". The chart takes them as the third
        // to fifth passings, so cell (1, 5) holds "68".
        QGuiApplication::clipboard()->setText("44\n51\n68\n");
        QTest::keyClick(fx->Memo1(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(fx->Memo1()->AllLines(), QStringList({"7", "12", "44", "51", "68"}));
        VERIFY_CHART_IS_THE_LIST(*fx);
        QCOMPARE(fx->Cell(1, 5), QString("68"));
    }

    void altWithALetterThatIsNoAccessKeyTypesNothing() {
        fx->Memo1()->setFocus();
        QTest::keyClicks(fx->Memo1(), "23");
        // Alt+X between "23" and Enter must add no character. The list holds only "23", which is
        // the chart's first entry.
        QTest::keyClick(fx->Memo1(), Qt::Key_X, Qt::AltModifier);
        QTest::keyClick(fx->Memo1(), Qt::Key_Return);
        QCOMPARE(fx->Memo1()->AllLines(), QStringList({"23"}));
        QCOMPARE(fx->Cell(1, 1), QString("23"));
    }

    // ---- Dialogs open during a race ----

    void startNumbersEnterAndF12ReachTheListThroughTheRaceDialogs_data() {
        QTest::addColumn<QString>("action");
        // One row for each action that opens a dialog during a race.
        for (const char* action : {"Controle1", "Liveuitslagen1", "Deelnemers1", "Statusenstraffen1", "Daguitslag1",
                                   "Evenement1", "Uitslagen1"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }

    void startNumbersEnterAndF12ReachTheListThroughTheRaceDialogs() {
        QFETCH(QString, action);
        TypeLines({"7", "12"});
        QString seen;
        bool keyboardInDialog = false;
        bool stayedOpen = false;
        // The answer runs while the dialog is open. It types "31", Enter and F12 into the dialog,
        // and the expected list shows where they went: "31" as a passing, and F12 as the "vlag"
        // line.
        AnswerNextDialog([&](QWidget* dialog) {
            seen = dialog->objectName();
            // The keyboard on a control of the dialog that takes no text of its own; a field keeps what is typed
            // into it.
            QApplication::setActiveWindow(dialog);
            QWidget* focus = dialog->focusWidget();
            // When the dialog has no focus or has it on a text field, the first visible, enabled
            // push button takes the keys instead.
            if (!focus || TakesText(focus)) {
                for (auto* button : dialog->findChildren<QPushButton*>())
                    if (button->isVisible() && button->isEnabled()) {
                        focus = button;
                        break;
                    }
            }
            focus->setFocus();
            // Proves that the keys really start inside the dialog and not in the main window.
            keyboardInDialog = QApplication::focusWidget() == focus && focus->window() == dialog;
            QTest::keyClicks(focus, "31");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
            // A dialog still visible after Enter shows that Enter went to the list and did not
            // press the dialog's default button.
            stayedOpen = dialog->isVisible();
            // Rejecting closes the dialog, so Trigger returns and the list can be checked.
            qobject_cast<QDialog*>(dialog)->reject();
        });
        QVERIFY(fx->Trigger(action.toLatin1().constData()));
        QVERIFY2(!seen.isEmpty(), "the dialog opened");
        QVERIFY2(keyboardInDialog, "the keys were typed in the dialog");
        QVERIFY2(stayedOpen, "Enter after a start number is the list's, not the dialog's");
        QCOMPARE(fx->Memo1()->AllLines(), QStringList({"7", "12", "31", "vlag"}));
        // Placed as it was confirmed, not only typed (the result options end live entry once confirmed; here
        // they were cancelled).
        QCOMPARE(fx->Cell(1, 3), QString("31"));
    }

    void qtsOwnDialogsKeepTheirKeys() {
        TypeLines({"7"});
        bool typedThere = false;
        AnswerNextDialog([&](QWidget* dialog) {
            // The font dialog finds a size in its list by the digits typed.
            QApplication::setActiveWindow(dialog);
            // Takes the third item view of the font dialog as its size list. With fewer views
            // value(2) is null, nothing is typed, and typedThere fails the test.
            auto* sizes = dialog->findChildren<QAbstractItemView*>().value(2);
            if (sizes) {
                sizes->setFocus();
                typedThere = QApplication::focusWidget() == sizes;
                QTest::keyClicks(sizes, "12");
            }
            qobject_cast<QDialog*>(dialog)->reject();
        });
        QVERIFY(fx->Trigger("Lettertype1"));
        QVERIFY(typedThere);
        // The digits stayed in the font dialog: the list still holds only "7".
        QCOMPARE(fx->Memo1()->AllLines(), QStringList({"7"}));
    }

    // ---- The flag ----

    void theFlagWorksWhenANewRaceTurnsLiveEntryOnAgain() {
        // The first click switches live entry off, so F12 adds nothing. "Nieuw1" switches it back
        // on, after which both F12 and the action ToolButton11 each add a "vlag" line.
        QTest::mouseClick(fx->LiveButton1(), Qt::LeftButton);
        QVERIFY(!fx->LiveButton1()->isChecked());
        QTest::keyClick(fx->Memo1(), Qt::Key_F12);
        QCOMPARE(fx->Memo1()->toPlainText(), QString());
        QVERIFY(fx->Trigger("Nieuw1"));
        QVERIFY(fx->LiveButton1()->isChecked());
        fx->TypeLine("7");
        QTest::keyClick(fx->Memo1(), Qt::Key_F12);
        QCOMPARE(fx->Memo1()->AllLines(), QStringList({"7", "vlag"}));
        QVERIFY(fx->Trigger("ToolButton11"));
        QCOMPARE(fx->Memo1()->AllLines(), QStringList({"7", "vlag", "vlag"}));
    }

    // ---- The state in words ----

    void liveModeAndRegistrationReadInWords() {
        // Checks the visible words, the accessible names on and off, and that each reading draws
        // differently and fits its place.
        QToolButton* live = fx->LiveButton1();
        QToolButton* registration = fx->SpeedButton1();
        QCOMPARE(live->text(), QString("LIVE"));
        QCOMPARE(registration->text(), QString("TIJD"));
        QCOMPARE(live->accessibleName(), QString("LIVE aan"));
        QCOMPARE(registration->accessibleName(), QString("TIJD uit"));
        QTest::mouseClick(live, Qt::LeftButton);
        QTest::mouseClick(registration, Qt::LeftButton);
        QCOMPARE(live->accessibleName(), QString("LIVE uit"));
        QCOMPARE(registration->accessibleName(), QString("TIJD aan"));
        // A new race turns live entry on again without a click on the switch: its words follow.
        QVERIFY(fx->Trigger("Nieuw1"));
        QCOMPARE(live->accessibleName(), QString("LIVE aan"));
        // On and off look apart: the switched-on word is drawn on another colour.
        const QImage on = live->grab().toImage();
        QTest::mouseClick(live, Qt::LeftButton);
        const QImage off = live->grab().toImage();
        QVERIFY(on != off);
        // Each word whole inside its button, the buttons apart from their neighbours, in this run's dpi.
        for (QToolButton* button : {live, registration}) {
            const int needed = button->fontMetrics().horizontalAdvance(button->text());
            // Allows two pixels of margin inside the button's contents.
            QVERIFY2(needed <= button->contentsRect().width() - 2, qPrintable(button->objectName()));
        }
        QVERIFY(!live->geometry().intersects(fx->Button1()->geometry()));
        QVERIFY(fx->Panel1()->rect().contains(fx->Button1()->geometry()));
        QVERIFY(!registration->geometry().intersects(fx->form->findChild<QLabel*>("Label2")->geometry()));
        // The notice of a correction, too, shows whole.
        TypeLines({"7", "12"});
        ClickLine(0, 1);
        QTest::keyClick(fx->Memo1(), Qt::Key_Backspace);
        QVERIFY(!Notice().isEmpty());
        VERIFY_TEXTS_WHOLE(fx->form.get());
    }

    // ---- Recovery ----

    // The race comes back with its registration running, so the next passing gets its time.
    void afterACrashRegistrationAndTheClockComeBackWithTheRace() {
        // The first fixture lives in its own scope, so its window is gone before the second one
        // starts, as after a crash. Registration is on, "7" is typed twice with 60 seconds
        // between, and the recovery state is taken before the scope ends.
        TRecoveryState crashed;
        {
            TWindowFixture first;
            QTest::mouseClick(first.SpeedButton1(), Qt::LeftButton);
            QVERIFY(first.Race().Registering());
            first.TypeLine("7");
            // The clock counts in days, so 1/86400 is one second.
            first.clock.Advance(1.0 / 86400 * 60);
            first.TypeLine("7");
            crashed = first.Race().RecoveryState();
            first.Memo1()->SetModified(false);
        }
        // The setup runs before the window starts. It sets the clock 90 seconds after the race's
        // start, writes the journal into the window's recovery folder, and answers Yes to the next
        // message box.
        TWindowFixture restored([&](TWindowFixture& f) {
            // The run after the crash starts a minute and a half after the race did.
            f.clock.Set(crashed.RaceStart + 90.0 / 86400);
            TRecoveryJournal journal(f.form->RecoveryFolder());
            QVERIFY(journal.Write(crashed));
            MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        });
        // Waits for the list, because the restore may take a few turns of the event loop.
        QTRY_COMPARE(restored.Memo1()->toPlainText(), QString("7\n7\n"));
        QVERIFY(restored.Race().Registering());
        QVERIFY(restored.SpeedButton1()->isChecked());
        QCOMPARE(restored.SpeedButton1()->accessibleName(), QString("TIJD aan"));
        QVERIFY(restored.Timer1()->isActive());
        // The clock runs on from the race's start, shown at once.
        QCOMPARE(restored.form->findChild<QLabel*>("Label2")->text(), restored.Race().ClockText());
        // Ninety seconds after the start reads as 0:01:30.
        QCOMPARE(restored.Race().ClockText(), QString("0:01:30"));
        QVERIFY(restored.LiveButton1()->isChecked());
        // Another 61 seconds on, one more "7" adds exactly one time, and the chart's cell (3, 1)
        // shows "7".
        const size_t times = restored.Race().TimeList().size();
        restored.clock.Advance(1.0 / 86400 * 61);
        restored.TypeLine("7");
        QCOMPARE(restored.Race().TimeList().size(), times + 1);
        QCOMPARE(restored.Cell(3, 1), QString("7"));
        restored.Memo1()->SetModified(false);
    }
};

QTEST_MAIN(LiveEntryWindowTest)
#include "test_liveentrywindow.moc"
