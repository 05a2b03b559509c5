/*
 * Drives the race window through a fresh fixture per test, using simulated keys and clicks, queued
 * method calls and emitted menu signals, then checks the chart cells, the caret line label, the
 * actions' enabled states and the texts of the dialogs that appear. init builds the fixture before
 * each test and cleanup tears it down, so no test sees another's passings. Message boxes are
 * recorded by MessageBoxes in its test mode. Real dialogs are answered by callbacks handed to
 * AnswerNextDialog before the command that opens them. Tests that need the chart built only on
 * command switch live mode off first.
 */
#include "AppTestSupport.h"

#include "FileDialogs.h"
#include "LayoutCheck.h"
#include "Translation.h"

#include "About_.h"
#include "ChartView.h"
#include "Panels.h"
#include "TimingStrip.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

class MainWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

private slots:
    void init() { fx = std::make_unique<TWindowFixture>(); }
    // The tests leave typed passings behind, so the list's modified mark is cleared before the
    // fixture is reset, and the window is destroyed with nothing counted as unsaved.
    void cleanup() {
        fx->Memo1()->SetModified(false);
        fx.reset();
    }

    void startsAsLaidOut() {
        QCOMPARE(fx->form->windowTitle(), QString("Kalvitor"));
        // The design size, or wider where the fonts need more room; every text whole, nothing overlapping.
        QCOMPARE(fx->form->size(), QSize(712, 491).expandedTo(fx->form->minimumSizeHint()));
        VERIFY_TEXTS_WHOLE(fx->form.get());
        // These are the defaults after construction: a circuit length of 1100, the selection on
        // cell (1,1) just past the heading row and position column, and no chart column
        // highlighted yet.
        QCOMPARE(fx->Race().CircuitLength(), 1100);
        QCOMPARE(fx->form->SelectedCell().Col, 1);
        QCOMPARE(fx->form->SelectedCell().Row, 1);
        QCOMPARE(fx->Race().HighlightLimitCol(), 0);
        // No first paint is left pending, which is why the headings checked below are already
        // filled in.
        QVERIFY(!fx->form->FirstPaintPending());
        QVERIFY(fx->LiveButton1()->isChecked());
        QVERIFY(!fx->Panel2()->findChild<QToolButton*>("SpeedButton1")->isChecked());
        // After the first paint: an empty chart, its position column already headed.
        QCOMPARE(fx->Cell(1, 0), QString("1"));
        QCOMPARE(fx->Cell(0, 0), QString("PL"));
        // Trigger reports whether the action ran. Print stays off while the chart has no position
        // rows, and the flag action is on with live mode on, as it starts.
        QVERIFY(!fx->Trigger("ToolButton6"));
        QVERIFY(fx->Trigger("ToolButton11"));
        const QStringList menus = {"&Bestand", "Be&werken", "&Instellingen", "&Help"};
        QStringList titles;
        // The menu titles are compared in order and with their accelerator ampersands, so a
        // reordered or renamed menu fails here.
        for (QAction* menu : fx->form->menuBar()->actions())
            titles << menu->text();
        QCOMPARE(titles, menus);
        auto* flag = fx->form->findChild<QAction*>("ToolButton11");
        // The tooltip quotes the flag word in capitals and names its F12 key, while the line F12
        // inserts reads lower case.
        QCOMPARE(flag->toolTip(), QString("Voegt \"VLAG\" in. (F12)"));
        QCOMPARE(fx->form->findChild<QAction*>("Kalvitormaken1")->shortcut(), QKeySequence(Qt::Key_F9));
    }

    // Cell takes the column, then the row: column 1 is headed 1 and row 1 is its first place. With
    // 23, 41 and 23 typed, 23 is first and 41 second in column 1, and 23's second passing opens
    // column 2, headed 2. The highlight and the grid's selection therefore reach column 2. Label1
    // reads 4 because the caret stands on the fourth line, below three confirmed ones.
    void typingWithEnterFillsTheChartLive() {
        fx->TypeLine("23");
        fx->TypeLine("41");
        fx->TypeLine("23");
        QCOMPARE(fx->Cell(1, 1), QString("23"));
        QCOMPARE(fx->Cell(1, 2), QString("41"));
        QCOMPARE(fx->Cell(2, 1), QString("23"));
        QCOMPARE(fx->Cell(2, 0), QString("2"));
        QCOMPARE(fx->Race().HighlightLimitCol(), 2);
        QCOMPARE(fx->StringGrid1()->Col(), 2);
        QCOMPARE(fx->StringGrid1()->Row(), 1);
        QCOMPARE(fx->form->SelectedCell().Col, 2);
        QCOMPARE(fx->Label1()->text(), QString("4"));
        // The print button follows the chart: two position rows can be printed.
        QVERIFY(fx->form->findChild<QAction*>("ToolButton6")->isEnabled());
    }

    void enterAgainOnAConfirmedLinePlacesNothing() {
        fx->TypeLine("8");
        QTest::keyClick(fx->Memo1(), Qt::Key_Up);
        QTest::keyClick(fx->Memo1(), Qt::Key_End);
        QTest::keyClick(fx->Memo1(), Qt::Key_Return);
        QCOMPARE(fx->Cell(1, 1), QString("8"));
        // Two rows are the heading row plus the one position row holding 8; the second Enter added
        // none.
        QCOMPARE(fx->Race().Grid().RowCount(), 2);
        // A repeated Enter only counts on its real release.
        fx->TypeLine("vlag");
        QCOMPARE(fx->Race().Grid().RowCount(), 2);
    }

    // F12 with the caret at the start still appends the flag after the last line. It records one
    // entry pointing at line index 2, the third line, with lap 0.
    void f12AppendsAFlagAtTheEndWhereverTheCaretIs() {
        fx->TypeLine("5");
        fx->TypeLine("6");
        fx->Memo1()->moveCursor(QTextCursor::Start);
        QTest::keyClick(fx->Memo1(), Qt::Key_F12);
        QCOMPARE(fx->Memo1()->toPlainText(), QString("5\n6\nvlag\n"));
        QCOMPARE(fx->Race().TimeList().size(), size_t(1));
        QCOMPARE(fx->Race().TimeList()[0].Text, QString("vlag"));
        QCOMPARE(fx->Race().TimeList()[0].Record->LineIndex, 2);
        QCOMPARE(fx->Race().TimeList()[0].Record->LapNo, 0);
        QCOMPARE(fx->Race().TimeList()[0].Record->PassTime, 45000.5);
        // Without a final line break the flag goes on a line of its own, and ends it: the next number typed does not
        // join the flag's line.
        fx->Memo1()->setPlainText("7");
        QTest::keyClick(fx->Memo1(), Qt::Key_F12);
        QCOMPARE(fx->Memo1()->toPlainText(), QString("7\nvlag\n"));
    }

    // Clicking the live button unchecks it, and with live mode off F12 neither types a flag nor
    // records an entry.
    void f12DoesNothingWithLiveModeSwitchedOffByItsButton() {
        QTest::mouseClick(fx->LiveButton1(), Qt::LeftButton);
        QVERIFY(!fx->LiveButton1()->isChecked());
        QTest::keyClick(fx->Memo1(), Qt::Key_F12);
        QCOMPARE(fx->Memo1()->toPlainText(), QString());
        QVERIFY(fx->Race().TimeList().empty());
    }

    // F9 on the grid builds the chart from the whole list and reports the count: 5, 3, 5 and 3 are
    // four passings, and the VLAG line is not one of them. Column 2 then reads 5 first and 3
    // second, so cell (2,2) holds 3.
    void f9WithLiveModeOffCountsThePassings() {
        fx->LiveButton1()->setChecked(false);
        fx->Memo1()->setPlainText("5\n3\n5\nVLAG\n3\n");
        QTest::keyClick(fx->StringGrid1(), Qt::Key_F9);
        QCOMPARE(MessageBoxes::Shown(), QStringList({"Totaal 4 doorkomsten geteld."}));
        QCOMPARE(fx->Cell(0, 0), QString("PL"));
        QCOMPARE(fx->Cell(2, 2), QString("3"));
        QVERIFY(fx->form->findChild<QAction*>("ToolButton6")->isEnabled());
    }

    // Trigger returns true, so the command ran, yet a single line gives neither a message nor a
    // chart cell.
    void f9OnOneLineDoesNothing() {
        // Off first: live, the chart follows the list, one line or many.
        fx->LiveButton1()->setChecked(false);
        fx->Memo1()->setPlainText("12\n");
        QVERIFY(fx->Trigger("Kalvitormaken1"));
        QVERIFY(MessageBoxes::Shown().isEmpty());
        QCOMPARE(fx->Cell(1, 1), QString());
    }

    // Clicking live mode on rebuilds the chart from 1, 2, 1 without a message box, and the second
    // passing of 1 is first in column 2. The focus check is allowed to pass when the window is not
    // active, where focus may not be reported.
    void switchingLiveModeOnRebuildsSilently() {
        fx->LiveButton1()->setChecked(false);
        fx->Memo1()->setPlainText("1\n2\n1\n");
        QTest::mouseClick(fx->LiveButton1(), Qt::LeftButton);
        QVERIFY(fx->LiveButton1()->isChecked());
        QVERIFY(MessageBoxes::Shown().isEmpty());
        QCOMPARE(fx->Cell(2, 1), QString("1"));
        QVERIFY(fx->Memo1()->hasFocus() || !fx->form->isActiveWindow());
        // The caret after the flag line, at the end of the text.
        QCOMPARE(fx->Memo1()->Caret(), (TTextPosition{3, 0}));
        QVERIFY(fx->form->findChild<QAction*>("ToolButton11")->isEnabled());
    }

    // Label1 gives the caret's line counted from 1: typing a second line makes it 2, and Up brings
    // it back to 1.
    void caretIndicatorFollowsTheCaret() {
        QCOMPARE(fx->Label1()->text(), QString("1"));
        fx->Memo1()->setFocus();
        QTest::keyClicks(fx->Memo1(), "1");
        QTest::keyClick(fx->Memo1(), Qt::Key_Return);
        QTest::keyClicks(fx->Memo1(), "2");
        QCOMPARE(fx->Label1()->text(), QString("2"));
        QTest::keyClick(fx->Memo1(), Qt::Key_Up);
        QCOMPARE(fx->Label1()->text(), QString("1"));
    }

    void removeFlagIsQueuedAndChecksTheLineAgain() {
        fx->Memo1()->setPlainText("4\nvlag\n5\n");
        QMetaObject::invokeMethod(fx->form.get(), "WMRemoveFlag", Qt::QueuedConnection, Q_ARG(int, 1), Q_ARG(int, 0));
        QMetaObject::invokeMethod(fx->form.get(), "WMRemoveFlag", Qt::QueuedConnection, Q_ARG(int, 2), Q_ARG(int, 1));
        QCOMPARE(fx->Memo1()->toPlainText(), QString("4\nvlag\n5\n"));
        QCoreApplication::processEvents();
        QCOMPARE(fx->Memo1()->toPlainText(), QString("4\nvlag\n5\n"));
        QMetaObject::invokeMethod(fx->form.get(), "WMRemoveFlag", Qt::QueuedConnection, Q_ARG(int, 1), Q_ARG(int, 1));
        QCoreApplication::processEvents();
        QCOMPARE(fx->Memo1()->toPlainText(), QString("4\n5\n"));
    }

    // Print and copy are enabled again when a menu's aboutToShow fires, not when F9 builds the
    // chart. After the build, print is still off until Bestand1's signal is emitted.
    void printAndCopyFollowTheChartWhenTheirMenuOpens() {
        auto* bestand = fx->form->findChild<QMenu*>("Bestand1");
        auto* printen = fx->form->findChild<QAction*>("Printen1");
        fx->LiveButton1()->setChecked(false);
        fx->Memo1()->setPlainText("1\n2\n");
        fx->Trigger("Kalvitormaken1");
        QVERIFY(!printen->isEnabled());
        emit bestand->aboutToShow();
        QVERIFY(printen->isEnabled());
        auto* bewerken = fx->form->findChild<QMenu*>("Bewerken1");
        emit bewerken->aboutToShow();
        QVERIFY(fx->form->findChild<QAction*>("Kopieeruitslag1")->isEnabled());
    }

    // At 300 high the list takes 244 and both buttons sit at y 272, 28 above the panel's bottom.
    // At 100 the list keeps its 244.
    void passingListPanelFollowsItsHeightAboveAHundred() {
        fx->Panel1()->resize(97, 300);
        QCOMPARE(fx->Memo1()->height(), 244);
        QCOMPARE(fx->Button1()->y(), 272);
        QCOMPARE(fx->LiveButton1()->y(), 272);
        fx->Panel1()->resize(97, 100);
        QCOMPARE(fx->Memo1()->height(), 244);
    }

    // Qt's own parts speak Dutch: the buttons of a question and the file dialogs.
    void questionsAndFileDialogsAreDutch() {
        QVERIFY(InstallQtDutchTranslation());
        // With test mode off, a real QMessageBox opens, and the callback reads it and presses
        // Cancel. The button texts are sorted before comparing because their order depends on the
        // platform style.
        MessageBoxes::SetTestMode(false);
        fx->TypeLine("12");
        QStringList buttons;
        QString question, caption;
        AnswerNextDialog([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            QVERIFY(box);
            question = box->text();
            caption = box->windowTitle();
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            VERIFY_TEXTS_WHOLE(box);
            box->button(QMessageBox::Cancel)->click();
        });
        fx->Trigger("Nieuw1");
        buttons.sort();
        QCOMPARE(buttons, QStringList({"&Ja", "&Nee", "Annuleren"}));
        QCOMPARE(question, QString("Gegevens zijn nog niet bewaard, Bewaren ?"));
        QCOMPARE(caption, QString("Kalvitor"));
        QCOMPARE(fx->Memo1()->toPlainText(), QString("12\n")); // cancelled: the race stays

        QString title, filters;
        AnswerNextDialog([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(files);
            title = files->windowTitle();
            filters = files->nameFilters().join(u'|');
            files->reject();
        });
        // The mark is cleared so Openen1 goes straight to the file dialog without asking to save
        // first. Test mode is restored once the dialog has been rejected.
        fx->Memo1()->SetModified(false);
        fx->Trigger("Openen1");
        MessageBoxes::SetTestMode(true);
        QCOMPARE(title, QString("Openen"));
        QCOMPARE(filters, QString("Tekstbestand (*.txt)|Alle bestanden (*)"));
    }

    // A failed save names the file and gives the reason in Dutch.
    void theReasonOfAFailedSaveIsDutch() {
        QVERIFY(InstallQtDutchTranslation());
        fx->TypeLine("12");
        // A folder named blocked.txt makes the chosen save path a directory, so writing fails and
        // the last message must carry the Dutch reason.
        QVERIFY(QDir(fx->folder.path()).mkdir("blocked.txt"));
        FileDialogs::SetNextFileName(fx->folder.filePath("blocked.txt"));
        fx->Trigger("Bewaren1");
        QVERIFY(!MessageBoxes::Shown().isEmpty());
        QVERIFY2(MessageBoxes::Shown().last().contains("er staat een map met die naam"),
                 qPrintable(MessageBoxes::Shown().last()));
    }

    void aboutBoxShowsTheAuthorAndOpensLinks() {
        QList<QUrl> opened;
        // OpenUrl is swapped for a recorder, so clicking the two link labels opens nothing and
        // only collects the URLs. The dialog must still be open afterwards, and Button1 closes it.
        TAbout::OpenUrl = [&opened](const QUrl& url) {
            opened << url;
            return false;
        };
        QString author;
        AnswerNextDialog([&](QWidget* dialog) {
            auto* about = qobject_cast<TAbout*>(dialog);
            QVERIFY(about);
            author = about->Label3->text();
            VERIFY_TEXTS_WHOLE(about);
            QTest::mouseClick(about->Label4, Qt::LeftButton);
            QTest::mouseClick(about->Label5, Qt::LeftButton);
            QVERIFY(about->isVisible());
            QTest::mouseClick(about->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("Informatie2"));
        QCOMPARE(author, QString("Door: Kalvitor-team"));
        QCOMPARE(opened, QList<QUrl>({QUrl("mailto:kalvitor@example.org"), QUrl("https://example.org/kalvitor")}));
    }
};

// QTEST_MAIN supplies main() and runs every private slot with init and cleanup around each. The
// moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"
