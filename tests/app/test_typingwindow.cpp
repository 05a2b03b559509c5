// No keystroke of a race is lost: whatever the operator clicked, searched or closed, the next start number typed
// lands at the end of the passing list, never over an old passing, and the check always speaks of the list on screen.
#include "AppTestSupport.h"

#include "Controle.h"
#include "FileDialogs.h"
#include "Instellen.h"
#include "Uistag.h"
#include "checks/Plausibility.h"
#include "model/PassingList.h"

#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>

namespace {
// Ten riders in turn for five laps, then a lap in which 3 was not written down: he is back after 18 passings.
QStringList MissedPassingList() {
    QStringList lines;
    for (int lap = 0; lap < 5; ++lap)
        for (int r = 1; r <= 10; ++r)
            lines << QString::number(r);
    lines << QStringList{"1", "2", "4", "5", "6", "7", "8", "9", "10", "1", "2", "3"};
    return lines;
}
} // namespace

class TypingWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

    // Keys as the operator types them: each to whichever control has the keyboard at that moment.
    void Type(const QString& text) {
        for (QChar c : text) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::keyClicks(focus, QString(c));
        }
    }
    void Press(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, key);
    }
    void TypeLine(const QString& text) {
        Type(text);
        Press(Qt::Key_Return);
    }
    void ClickCell(int col, int row) {
        const QRect cell = fx->StringGrid1()->CellRect(col, row);
        QVERIFY(!cell.isEmpty());
        QTest::mouseClick(fx->StringGrid1()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(QApplication::focusWidget(), fx->StringGrid1());
    }
    void VerifyKeyboardAtEnd() {
        TPassingListEdit* list = fx->Memo1();
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->Caret().Line, list->BlockCount() - 1);
        QCOMPARE(list->Caret().Column, static_cast<int>(list->TextLines().back().size()));
        QCOMPARE(list->Anchor(), list->Caret());
    }
    // What "Controle ..." lists, as "line|number|text".
    QStringList ControleShows() {
        QStringList shown;
        AnswerNextDialog([&shown](QWidget* dialog) {
            auto* controle = qobject_cast<TControle*>(dialog);
            QVERIFY(controle);
            shown << controle->Summary->text();
            for (int i = 0; i < controle->List->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = controle->List->topLevelItem(i);
                shown << item->text(0) + '|' + item->text(1) + '|' + item->text(2);
            }
            QTest::mouseClick(controle->CloseButton, Qt::LeftButton);
        });
        if (!fx->Trigger("Controle1"))
            shown << "Controle1 disabled";
        return shown;
    }
    // The same, from the check of the whole list as it is now.
    QStringList FreshCheckShows() {
        QStringList shown;
        const std::vector<TPlausibilityWarning> warnings = CheckPassingList(TStringListLines(fx->Memo1()->AllLines()));
        shown << (warnings.empty() ? QStringLiteral("Geen meldingen.")
                                   : QStringLiteral("%1 melding(en) in de doorkomstlijst.").arg(warnings.size()));
        for (const TPlausibilityWarning& warning : warnings)
            shown << QString::number(warning.Line + 1) + '|' + warning.StartNumber + '|' + warning.Text;
        return shown;
    }

private slots:
    void init() {
        fx = std::make_unique<TWindowFixture>();
        fx->form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx->form.get()));
    }
    void cleanup() {
        if (fx && fx->form)
            fx->Memo1()->SetModified(false);
        fx.reset();
    }

    void numbersTypedAfterFollowingARiderReachTheList() {
        fx->TypeLine("12");
        fx->TypeLine("7");
        // The official clicks 12 to follow him; the cell is selected as ever.
        ClickCell(1, 1);
        QCOMPARE(fx->form->SelectedCell().Col, 1);
        QCOMPARE(fx->form->SelectedCell().Row, 1);
        TypeLine("31");
        Press(Qt::Key_F12);
        TypeLine("7");
        QCOMPARE(fx->Memo1()->toPlainText(), QString("12\n7\n31\nvlag\n7\n"));
        QCOMPARE(fx->Cell(1, 3), QString("31"));
        QCOMPARE(fx->Cell(2, 1), QString("7"));
        VerifyKeyboardAtEnd();
    }

    void everyControlOfTheWindowHandsTypingOn() {
        fx->TypeLine("5");
        // A button, the live toggle and the timing strip's toggle: digits and letters go to the list's end.
        for (QWidget* control : QList<QWidget*>{fx->Button1(), fx->LiveButton1(), fx->SpeedButton1()}) {
            control->setFocus();
            QCOMPARE(QApplication::focusWidget(), control);
            Type("8a");
            VerifyKeyboardAtEnd();
            Press(Qt::Key_Backspace);
            Press(Qt::Key_Backspace);
        }
        QCOMPARE(fx->Memo1()->toPlainText(), QString("5\n"));
        // Keys with Ctrl or Alt stay commands, and the chart keeps its arrows.
        ClickCell(1, 1);
        QTest::keyClick(fx->StringGrid1(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), fx->StringGrid1());
        QTest::keyClick(fx->StringGrid1(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(fx->Memo1()->toPlainText(), QString("5\n"));
    }

    void f12AndNewHandTheKeyboardToTheList() {
        fx->TypeLine("12");
        ClickCell(1, 1);
        Press(Qt::Key_F12);
        VerifyKeyboardAtEnd();
        ClickCell(1, 1);
        // Ctrl+N asks about the unsaved race; the new race starts with the keyboard in its list.
        MessageBoxes::SetNextAnswer(QMessageBox::No);
        QTest::keyClick(fx->StringGrid1(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(fx->Memo1()->toPlainText(), QString());
        VerifyKeyboardAtEnd();
        TypeLine("4");
        QCOMPARE(fx->Cell(1, 1), QString("4"));
    }

    void openHandsTheKeyboardToTheListAtItsEnd() {
        const QString path = fx->folder.filePath("heat.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\r\n2\r\n1\r\n2\r\n");
        file.close();
        ClickCell(1, 1);
        FileDialogs::SetNextFileName(path);
        QVERIFY(fx->Trigger("Openen1"));
        QCOMPARE(fx->Memo1()->toPlainText(), QString("1\n2\n1\n2\n"));
        VerifyKeyboardAtEnd();
    }

    void closingADialogHandsTheKeyboardBack() {
        fx->TypeLine("1");
        fx->TypeLine("2");
        fx->TypeLine("1");
        ClickCell(1, 1);
        AnswerNextDialog([](QWidget* dialog) {
            auto* instel = qobject_cast<TInstel*>(dialog);
            QVERIFY(instel);
            QTest::mouseClick(instel->Button1, Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("Circuitlengte1"));
        RunPostedCalls();
        VerifyKeyboardAtEnd();
        // The result dialog as well, answered or cancelled.
        for (bool answer : {false, true}) {
            ClickCell(1, 1);
            AnswerNextDialog([answer](QWidget* dialog) {
                auto* uitslag = qobject_cast<TUitslagInstel*>(dialog);
                QVERIFY(uitslag);
                answer ? uitslag->accept() : uitslag->reject();
            });
            QVERIFY(fx->Trigger("Uitslagen1"));
            RunPostedCalls();
            VerifyKeyboardAtEnd();
        }
    }

    void aSearchNeverSetsUpAnOverwrite() {
        for (const char* number : {"12", "45"})
            fx->TypeLine(number);
        QTest::keyClick(fx->Memo1(), Qt::Key_F12);
        for (const char* number : {"12", "45", "12", "45"})
            fx->TypeLine(number);
        const QRect cell = fx->StringGrid1()->CellRect(1, 1);
        QVERIFY(!cell.isEmpty());
        QTest::mouseDClick(fx->StringGrid1()->viewport(), Qt::LeftButton, {}, cell.center());
        // The first passing of 12 is shown, framed, and nothing is selected.
        QCOMPARE(fx->Memo1()->FoundLine(), 0);
        QCOMPARE(fx->Memo1()->SelectedText(), QString());
        TypeLine("99");
        QCOMPARE(fx->Memo1()->toPlainText(), QString("12\n45\nvlag\n12\n45\n12\n45\n99\n"));
        QCOMPARE(fx->Cell(1, 1), QString("12"));
        QCOMPARE(fx->Cell(1, 3), QString("99"));
        QCOMPARE(fx->Memo1()->FoundLine(), -1);
    }

    void aFoundLineClickedIntoAndOpenedWithF2IsCorrectedThere() {
        fx->LiveButton1()->click();
        fx->Memo1()->setPlainText("12\n45\n12\n45\n");
        fx->form->Button1Click();
        fx->StringGrid1()->SetCurrentCell(2, 2);
        QVERIFY(fx->Trigger("Zoekstartnummer1"));
        TPassingListEdit* list = fx->Memo1();
        QCOMPARE(list->FoundLine(), 3);
        // The operator means to correct it: a click at the line's end puts the caret there, F2 opens the line.
        const QRect caret = list->cursorRect();
        const QPoint lineEnd(list->viewport()->width() - 5, caret.center().y() - caret.height());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, lineEnd);
        QCOMPARE(list->Caret(), (TTextPosition{3, 2}));
        QCOMPARE(list->FoundLine(), -1);
        QTest::keyClick(list, Qt::Key_F2);
        Type("6");
        QCOMPARE(list->toPlainText(), QString("12\n45\n12\n456\n"));
    }

    // The chart typed live reads whole at once: the position column headed "PL", and a six-character start number
    // in a column as wide as the rebuild (F9) makes it.
    void aLiveChartShowsItsHeaderAndLongNumbersWhole() {
        QCOMPARE(fx->Cell(0, 0), QString("PL"));
        for (const char* line : {"ABC123", "7", "ABC123", "7", "123456"})
            TypeLine(QString::fromLatin1(line));
        QCOMPARE(fx->Cell(1, 1), QString("ABC123"));
        QCOMPARE(fx->Cell(2, 1), QString("ABC123"));
        const TStringGrid& grid = fx->Race().Grid();
        const QFontMetrics metrics(fx->StringGrid1()->font());
        for (int col : {1, 2})
            QVERIFY2(grid.ColWidth(col) > metrics.horizontalAdvance("ABC123"), qPrintable(QString::number(col)));
        QCOMPARE(fx->Cell(1, 3), QString("123456"));
        QVERIFY(grid.ColWidth(1) > metrics.horizontalAdvance("123456"));
        QList<int> live;
        for (int c = 0; c < grid.ColCount(); ++c)
            live << grid.ColWidth(c);
        Press(Qt::Key_F9);
        QList<int> rebuilt;
        for (int c = 0; c < grid.ColCount(); ++c)
            rebuilt << grid.ColWidth(c);
        QCOMPARE(live, rebuilt);
        QCOMPARE(fx->Cell(0, 0), QString("PL"));
    }

    void theCheckAfterAnEditIsAboutTheListOnScreen_data() {
        QTest::addColumn<bool>("live");
        QTest::newRow("live mode off") << false;
        QTest::newRow("live mode on") << true;
    }

    void theCheckAfterAnEditIsAboutTheListOnScreen() {
        QFETCH(bool, live);
        const QStringList lines = MissedPassingList();
        if (live) {
            for (const QString& line : lines)
                fx->TypeLine(line);
        } else {
            fx->LiveButton1()->click();
            fx->Memo1()->setPlainText(lines.join(u'\n') + u'\n');
            QVERIFY(fx->Trigger("Kalvitormaken1"));
        }
        const QStringList before = ControleShows();
        QCOMPARE(before, FreshCheckShows());
        QCOMPARE(before.size(), 2);
        // An edit above the checked lines, with real keys: a character typed in the first line and taken back.
        TPassingListEdit* list = fx->Memo1();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClicks(list, "x");
        QTest::keyClick(list, Qt::Key_Backspace);
        QCOMPARE(list->AllLines(), lines);
        QCOMPARE(ControleShows(), before);
        // The marks and the status line are back without an Enter or F9.
        QTRY_COMPARE(fx->StringGrid1()->CellMarkCount(), 1);
        QVERIFY(fx->form->findChild<QLabel*>("CheckWarning")->isVisible());
        QVERIFY(fx->form->findChild<QLabel*>("CheckWarning")->text().contains("3 pas na 18 doorkomsten"));
        // A real change: the missed passing is typed in where it belongs; the check then finds nothing.
        list->ReplaceText({52, 0}, {52, 0}, "3\n");
        QCOMPARE(ControleShows(), FreshCheckShows());
        QTRY_VERIFY(fx->form->findChild<QLabel*>("CheckWarning")->isHidden());
        QCOMPARE(fx->StringGrid1()->CellMarkCount(), 0);
    }
};

QTEST_MAIN(TypingWindowTest)
#include "test_typingwindow.moc"
