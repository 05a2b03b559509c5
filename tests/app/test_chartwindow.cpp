/*
 * Drives the chart window through its fixture. Each test builds a chart from a passing list and
 * then triggers a command or mouse action. It checks where the list's search lands, what reaches
 * the clipboard, or what a dialog shows and stores. init makes a fresh fixture for each test and
 * cleanup drops it. Any dialog is answered by a callback given to AnswerNextDialog before the
 * command that opens it.
 */
#include "AppTestSupport.h"

#include "ChartView.h"
#include "CopyVraag.h"
#include "Instellen.h"
#include "Printform.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

class ChartWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

    // Live building is switched off and the list marked unmodified before Button1Click, so the
    // chart under test comes from that one explicit build of the given text.
    void BuildWithResult(const QString& text) {
        fx->LiveButton1()->setChecked(false);
        fx->Memo1()->setPlainText(text);
        fx->Memo1()->SetModified(false);
        fx->form->Button1Click();
    }
    // The line a search found is framed and in sight; the caret waits at the end with nothing selected.
    void VerifyFoundLine(int line) {
        TPassingListEdit* list = fx->Memo1();
        QCOMPARE(list->FoundLine(), line);
        QVERIFY(line >= list->FirstVisibleLine() && line <= list->LastVisibleLine());
        QCOMPARE(list->SelectedText(), QString());
        QCOMPARE(list->Caret(), list->Anchor());
        QCOMPARE(list->Caret().Line, list->BlockCount() - 1);
        QCOMPARE(fx->form->focusWidget(), list);
    }

private slots:
    void init() { fx = std::make_unique<TWindowFixture>(); }
    void cleanup() { fx.reset(); }

    void searchFromALapCellSelectsItsPassingLine() {
        BuildWithResult("12a\n5\n12A\n5\n12a\nvlag\n5\n");
        fx->StringGrid1()->SetCurrentCell(3, 1); // the third passing of 12a
        QVERIFY(fx->Trigger("ToolButton8"));
        VerifyFoundLine(4);
        QCOMPARE(fx->Label1()->text(), QString("8"));
    }

    void searchFromAResultCellGoesToTheRidersLastLap() {
        // Only 8 crossed the line after the flag, so only 8 is ranked.
        BuildWithResult("7\n8\n7\n8\n7\nvlag\n8\n");
        const int result = 4;
        QCOMPARE(fx->Cell(result, 0), QString("Uitslag"));
        QCOMPARE(fx->Cell(result, 1), QString("8"));
        fx->StringGrid1()->SetCurrentCell(result, 1);
        QVERIFY(fx->Trigger("Zoekstartnummer1"));
        QCOMPARE(fx->StringGrid1()->Col(), 3);
        QCOMPARE(fx->StringGrid1()->Row(), 2);
        QCOMPARE(fx->form->SelectedCell().Col, 3);
        VerifyFoundLine(6);
    }

    void doubleClickSelectsTheCellThenSearches() {
        BuildWithResult("1\n2\n1\n");
        const QRect cell = fx->StringGrid1()->CellRect(1, 2);
        QVERIFY(!cell.isEmpty());
        QTest::mouseDClick(fx->StringGrid1()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(fx->form->SelectedCell().Row, 2);
        VerifyFoundLine(1);
    }

    void copyAllDataPutsTheChartOnTheClipboard() {
        BuildWithResult("1\n2\n1\n2\n");
        AnswerNextDialog([](QWidget* dialog) {
            auto* copy = qobject_cast<TCopyData*>(dialog);
            QVERIFY(copy);
            QTest::mouseClick(copy->findChild<QRadioButton*>("RadioGroup1Item1"), Qt::LeftButton);
            QTest::mouseClick(copy->Button1, Qt::LeftButton);
        });
        // The menu's aboutToShow is emitted by hand before its action fires, as opening the menu
        // would do.
        emit fx->form->findChild<QMenu*>("Bewerken1")->aboutToShow();
        QVERIFY(fx->Trigger("Kopieeruitslag1"));
        // Choosing RadioGroup1Item1 copies the whole grid, header row included, tab-separated with
        // CRLF line ends. The popup copy below keeps the dialog's default and gets only the first
        // column's riders.
        const QString expected = "PL\t1\t2\tUitslag\r\n1\t1\t1\t1\r\n2\t2\t2\t2\r\n";
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        AnswerNextDialog(
            [](QWidget* dialog) { QTest::mouseClick(static_cast<TCopyData*>(dialog)->Button1, Qt::LeftButton); });
        emit fx->PopupMenu1()->aboutToShow();
        QVERIFY(fx->Trigger("Kopieeruitslag2"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("1\r\n2\r\n"));
    }

    void printCommandOpensThePrintDialogForAFilledChart() {
        BuildWithResult("1\n2\n1\n2\n");
        // A built chart enables the print action; the test needs it enabled before triggering it.
        QVERIFY(fx->form->findChild<QAction*>("ToolButton6")->isEnabled());
        QString caption;
        AnswerNextDialog([&caption](QWidget* dialog) {
            auto* printen = qobject_cast<Tprinten*>(dialog);
            QVERIFY(printen);
            caption = printen->windowTitle();
            // Button2 closes the print dialog without printing, which the marker check below
            // relies on.
            QTest::mouseClick(printen->Button2, Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("ToolButton6"));
        QCOMPARE(caption, QString("Printen"));
        // Cancelled: nothing stored.
        QCOMPARE(fx->form->Settings().PrintSettingsMarker, 0);
    }

    void circuitLengthCommandChangesTheLength() {
        AnswerNextDialog([](QWidget* dialog) {
            auto* instel = qobject_cast<TInstel*>(dialog);
            QVERIFY(instel);
            // The dialog opens showing the current length, 1100. selectAll makes the typed 1650
            // replace it rather than append to it.
            QCOMPARE(instel->Edit1->text(), QString("1100"));
            instel->Edit1->selectAll();
            QTest::keyClicks(instel->Edit1, "1650");
            QTest::mouseClick(instel->Button1, Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("Circuitlengte1"));
        QCOMPARE(fx->Race().CircuitLength(), 1650);
    }
};

QTEST_MAIN(ChartWindowTest)
#include "test_chartwindow.moc"
