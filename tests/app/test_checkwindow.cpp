// Operator errors in the window: a suspicious passing is pointed out the moment it is typed, the list of them
// leads to the line, the limits are kept with the preferences, and a second operator's list can be compared and
// taken over line by line.
#include "AppTestSupport.h"

#include "ChartView.h"
#include "Controle.h"
#include "FileDialogs.h"
#include "PassingListEdit.h"
#include "Preferences.h"
#include "Vergelijk.h"
#include "model/PassingList.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>

namespace {
// Six riders in the same order for three laps: nothing suspicious yet.
void TypeRegularLaps(TWindowFixture& fx, int laps = 3) {
    for (int lap = 0; lap < laps; ++lap)
        for (int r = 10; r <= 15; ++r)
            fx.TypeLine(QString::number(r));
}

int CaretLine(TWindowFixture& fx) {
    return fx.Memo1()->Caret().Line;
}

QLabel* CheckWarning(TWindowFixture& fx) {
    return fx.form->findChild<QLabel*>("CheckWarning");
}

// The passing-list lines that carry the warning colour.
QList<int> ColouredLines(TWindowFixture& fx) {
    QList<int> lines;
    for (int line : fx.Memo1()->MarkedLines())
        lines << line;
    return lines;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class CheckWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

private slots:
    void init() { fx = std::make_unique<TWindowFixture>(); }
    void cleanup() {
        if (fx && fx->form)
            fx->Memo1()->SetModified(false);
        fx.reset();
    }

    void numberTypedTwiceIsFlaggedTheMomentItIsConfirmed() {
        TypeRegularLaps(*fx);
        fx->TypeLine("10");
        fx->TypeLine("11");
        QVERIFY(fx->Race().Check().Warnings().empty());
        QVERIFY(ColouredLines(*fx).isEmpty());
        QVERIFY(CheckWarning(*fx)->isHidden());
        QCOMPARE(fx->StringGrid1()->CellMarkCount(), 0);

        // The second 11 is typed; its Enter is pressed, and released: the release confirms it.
        fx->Memo1()->setFocus();
        QTest::keyClicks(fx->Memo1(), "11");
        QTest::keyPress(fx->Memo1(), Qt::Key_Return);
        const QString text = fx->Memo1()->toPlainText();
        const int revision = fx->Memo1()->Revision();
        const bool undo = fx->Memo1()->IsUndoAvailable();
        QTest::keyRelease(fx->Memo1(), Qt::Key_Return);

        const int line = 20;
        QCOMPARE(fx->Race().Check().Warnings().size(), size_t(1));
        QCOMPARE(fx->Race().Check().Warnings().front().Line, line);
        QCOMPARE(ColouredLines(*fx), QList<int>{line});
        QVERIFY(CheckWarning(*fx)->isVisible());
        QCOMPARE(CheckWarning(*fx)->text(), QString("Let op: 11 twee keer achter elkaar"));
        // Pointing changes neither the text nor its history.
        QCOMPARE(fx->Memo1()->toPlainText(), text);
        QCOMPARE(fx->Memo1()->Revision(), revision);
        QCOMPARE(fx->Memo1()->IsUndoAvailable(), undo);
        // The mark sits on the cell the passing went to, which still reads 11.
        TChartView* chart = fx->StringGrid1();
        QCOMPARE(chart->CellMarkCount(), 1);
        const int col = fx->form->SelectedCell().Col, row = fx->form->SelectedCell().Row;
        QCOMPARE(fx->Cell(col, row), QString("11"));
        QCOMPARE(chart->CellMark(col, row), QString("Let op: 11 twee keer achter elkaar"));
        // The corner of that cell shows the mark's colour.
        const QRect cell = chart->CellRect(col, row);
        QVERIFY(!cell.isEmpty());
        const QImage shot = chart->viewport()->grab().toImage();
        const QPointF corner = QPointF(cell.right() - 1, cell.top() + 1) * shot.devicePixelRatio();
        QCOMPARE(shot.pixelColor(corner.toPoint()), TChartView::MarkColor());

        // Typed once more a line later: the status names the latest.
        fx->TypeLine("12");
        fx->TypeLine("11");
        QCOMPARE(CheckWarning(*fx)->text(), QString("Let op: 11 weer na 1 doorkomst"));
        QCOMPARE(ColouredLines(*fx), (QList<int>{line, line + 2}));
        QCOMPARE(chart->CellMarkCount(), 2);

        // A batch build from F9 finds the same and marks the same cells.
        QVERIFY(fx->Trigger("Kalvitormaken1"));
        QCOMPARE(fx->Race().Check().Warnings().size(), size_t(2));
        QCOMPARE(ColouredLines(*fx), (QList<int>{line, line + 2}));
        QCOMPARE(chart->CellMarkCount(), 2);
        QCOMPARE(chart->CellMark(col, row), QString("Let op: 11 twee keer achter elkaar"));
    }

    void correctingALineAboveIsCheckedAgain() {
        TypeRegularLaps(*fx);
        fx->TypeLine("10");
        fx->TypeLine("10");
        QCOMPARE(fx->Race().Check().Warnings().size(), size_t(1));
        QCOMPARE(fx->StringGrid1()->CellMarkCount(), 1);
        // The operator retypes the wrong line as 11: the old warning no longer shows anywhere.
        fx->Memo1()->ReplaceText({19, 0}, {19, static_cast<int>(fx->Memo1()->Line(19).size())}, "11");
        QVERIFY(ColouredLines(*fx).isEmpty());
        QTRY_VERIFY(CheckWarning(*fx)->isHidden());
        QCOMPARE(fx->StringGrid1()->CellMarkCount(), 0);
        QVERIFY(fx->Race().Check().Warnings().empty());
        fx->Memo1()->moveCursor(QTextCursor::End);
        fx->TypeLine("12");
        QVERIFY(fx->Race().Check().Warnings().empty());
        QVERIFY(ColouredLines(*fx).isEmpty());
        QVERIFY(CheckWarning(*fx)->isHidden());
        QCOMPARE(fx->StringGrid1()->CellMarkCount(), 0);
    }

    void anEditAboveIsCheckedAgainAtOnce() {
        TypeRegularLaps(*fx);
        fx->TypeLine("10");
        fx->TypeLine("10");
        QCOMPARE(fx->StringGrid1()->CellMarkCount(), 1);
        // A change above that leaves the doubled line as it was: the list is checked again without waiting for an
        // Enter, and the warning stays on the line, the cell and the status line.
        fx->Memo1()->ReplaceText({0, 0}, {0, 0}, "1");
        QTRY_COMPARE(ColouredLines(*fx), QList<int>{19});
        QCOMPARE(fx->StringGrid1()->CellMarkCount(), 1);
        QVERIFY(!CheckWarning(*fx)->isHidden());
        QCOMPARE(fx->Race().Check().LinesChecked(), 20);
        fx->Memo1()->moveCursor(QTextCursor::End);
        fx->TypeLine("11");
        QCOMPARE(fx->Race().Check().Warnings().size(), size_t(1));
        QVERIFY(!CheckWarning(*fx)->isHidden());
        QCOMPARE(fx->StringGrid1()->CellMarkCount(), 1);
        QCOMPARE(ColouredLines(*fx), QList<int>{19});
        // Typing at the end, below every checked line, leaves them all standing.
        QTest::keyClicks(fx->Memo1(), "1");
        QCOMPARE(fx->StringGrid1()->CellMarkCount(), 1);
        QVERIFY(!CheckWarning(*fx)->isHidden());
    }

    void numberNotOnTheEntryListIsPointedOut() {
        QSet<QString> entered;
        for (int r = 10; r <= 15; ++r)
            entered << QString::number(r);
        fx->form->SetEntryFilter(EntryFilterFromNumbers(entered));
        fx->TypeLine("10");
        fx->TypeLine("71");
        QCOMPARE(CheckWarning(*fx)->text(), QString("Onbekend startnummer: 71"));
        QCOMPARE(ColouredLines(*fx), QList<int>{1});
        // Without an entry list every number is fine again.
        fx->form->SetEntryFilter({});
        QVERIFY(fx->Race().Check().Warnings().empty());
        QVERIFY(CheckWarning(*fx)->isHidden());
    }

    void controleListsTheWarningsAndGoesToTheLine() {
        TypeRegularLaps(*fx);
        for (const char* number : {"10", "11", "12", "13", "13", "14", "15", "10", "11", "12", "14", "13", "14", "15"})
            fx->TypeLine(number);
        QCOMPARE(fx->Race().Check().Warnings().size(), size_t(2));
        fx->Memo1()->moveCursor(QTextCursor::End);

        // Double-click on the second warning.
        QStringList shown;
        AnswerNextDialog([&shown](QWidget* dialog) {
            auto* controle = qobject_cast<TControle*>(dialog);
            QVERIFY(controle);
            for (int i = 0; i < controle->List->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = controle->List->topLevelItem(i);
                shown << item->text(0) + '|' + item->text(1) + '|' + item->text(2);
            }
            QTreeWidgetItem* second = controle->List->topLevelItem(1);
            controle->List->scrollToItem(second);
            const QPoint at = controle->List->visualItemRect(second).center();
            QTest::mouseClick(controle->List->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(controle->List->viewport(), Qt::LeftButton, {}, at);
        });
        QVERIFY(fx->Trigger("Controle1"));
        QCOMPARE(shown,
                 (QStringList{"23|13|Let op: 13 twee keer achter elkaar", "31|14|Let op: 14 weer na 1 doorkomst"}));
        // The line is shown and framed; the caret waits at the end, so the next number is a new passing.
        TPassingListEdit* list = fx->Memo1();
        QCOMPARE(list->FoundLine(), 30);
        QVERIFY(30 >= list->FirstVisibleLine() && 30 <= list->LastVisibleLine());
        QCOMPARE(CaretLine(*fx), list->BlockCount() - 1);
        QCOMPARE(list->SelectedText(), QString());
        QCOMPARE(fx->form->focusWidget(), list);

        // The first one with the button.
        AnswerNextDialog([](QWidget* dialog) {
            auto* controle = qobject_cast<TControle*>(dialog);
            QVERIFY(controle);
            QTest::mouseClick(controle->GoButton, Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("Controle1"));
        QCOMPARE(list->FoundLine(), 22);

        // Closed without a choice: the line stays shown, the caret at the end.
        AnswerNextDialog(
            [](QWidget* dialog) { QTest::mouseClick(qobject_cast<TControle*>(dialog)->CloseButton, Qt::LeftButton); });
        QVERIFY(fx->Trigger("Controle1"));
        RunPostedCalls();
        QCOMPARE(list->FoundLine(), 22);
        QCOMPARE(CaretLine(*fx), list->BlockCount() - 1);
    }

    void aLateStarterIsNewUntilHeComesRoundAgain() {
        TypeRegularLaps(*fx, 2);
        fx->TypeLine("10");
        fx->TypeLine("71"); // first seen after two laps of the field
        const QString isNew = "Let op: 71 voor het eerst, na 2 ronden van het veld";
        QCOMPARE(ColouredLines(*fx), QList<int>{13});
        QCOMPARE(CheckWarning(*fx)->text(), isNew);
        QCOMPARE(fx->StringGrid1()->CellMarkCount(), 1);
        for (int r = 11; r <= 15; ++r)
            fx->TypeLine(QString::number(r));
        fx->TypeLine("10");
        QCOMPARE(CheckWarning(*fx)->text(), isNew);
        // A lap later he is back: a rider who started late, not a mistyped number. Line, mark and status clear.
        fx->TypeLine("71");
        QVERIFY(fx->Race().Check().Warnings().empty());
        QVERIFY(ColouredLines(*fx).isEmpty());
        QCOMPARE(fx->StringGrid1()->CellMarkCount(), 0);
        QVERIFY(CheckWarning(*fx)->isHidden());
    }

    void aFlagTypedAfterTheLeaderIsCaughtAndMovedBeforeHimInOneUndoableEdit() {
        TypeRegularLaps(*fx, 2);
        fx->TypeLine("10"); // the leader crosses with the flag, and is typed first
        QVERIFY(fx->Race().Check().Warnings().empty());
        QVERIFY(fx->Trigger("ToolButton11"));
        const QString trap = "Let op: vlag na 10 getypt? 10 telt niet als gefinisht";
        // At once: the line, the status line and the chart cell of his passing.
        QCOMPARE(fx->Race().Check().Warnings().size(), size_t(1));
        QCOMPARE(ColouredLines(*fx), QList<int>{12});
        QVERIFY(CheckWarning(*fx)->isVisible());
        QCOMPARE(CheckWarning(*fx)->text(), trap);
        QCOMPARE(fx->StringGrid1()->CellMarkCount(), 1);
        QCOMPARE(fx->StringGrid1()->CellMark(3, 1), trap);
        // The rest of the field crosses after the flag: still pointed out.
        for (const char* number : {"11", "12"})
            fx->TypeLine(number);
        QCOMPARE(CheckWarning(*fx)->text(), trap);
        const QString typed = fx->Memo1()->toPlainText();

        bool offered = false;
        AnswerNextDialog([&offered](QWidget* dialog) {
            auto* controle = qobject_cast<TControle*>(dialog);
            QVERIFY(controle);
            QCOMPARE(controle->List->topLevelItemCount(), 1);
            controle->List->setCurrentItem(controle->List->topLevelItem(0));
            offered = controle->FlagButton->isEnabled();
            QTest::mouseClick(controle->FlagButton, Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("Controle1"));
        QVERIFY(offered);
        QCOMPARE(fx->Memo1()->Line(12), QString("vlag"));
        QCOMPARE(fx->Memo1()->Line(13), QString("10"));
        QVERIFY(fx->Race().Check().Warnings().empty());
        QVERIFY(CheckWarning(*fx)->isHidden());
        QCOMPARE(fx->StringGrid1()->CellMarkCount(), 0);
        // One undo puts the flag back where it was typed.
        fx->Memo1()->setFocus();
        QTest::keyClick(fx->Memo1(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(fx->Memo1()->toPlainText(), typed);
    }

    void theFlagOfferIsOnlyForAFlagWarning() {
        TypeRegularLaps(*fx);
        fx->TypeLine("10");
        fx->TypeLine("10");
        bool offered = true;
        AnswerNextDialog([&offered](QWidget* dialog) {
            auto* controle = qobject_cast<TControle*>(dialog);
            QVERIFY(controle);
            offered = controle->FlagButton->isEnabled();
            QTest::mouseClick(controle->CloseButton, Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("Controle1"));
        QVERIFY(!offered);
    }

    void limitsAreKeptWithThePreferences() {
        TypeRegularLaps(*fx);
        fx->TypeLine("10");
        fx->TypeLine("10");
        QCOMPARE(fx->Race().Check().Warnings().size(), size_t(1));

        // Cancelled: nothing stored, nothing changed.
        AnswerNextDialog([](QWidget* dialog) {
            auto* settings = qobject_cast<TControleInstellingen*>(dialog);
            QVERIFY(settings);
            settings->TooSoonBox->setChecked(false);
            QTest::mouseClick(settings->CancelButton, Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("Controleinstellingen1"));
        QVERIFY(!QSettings(Preferences::FilePath(), QSettings::IniFormat).contains("Plausibility/CheckTooSoon"));
        QCOMPARE(fx->Race().Check().Warnings().size(), size_t(1));

        bool shownDefaults = false;
        AnswerNextDialog([&shownDefaults](QWidget* dialog) {
            auto* settings = qobject_cast<TControleInstellingen*>(dialog);
            QVERIFY(settings);
            shownDefaults = settings->Limits() == TPlausibilityLimits{};
            QTest::mouseClick(settings->TooSoonBox, Qt::LeftButton);
            QVERIFY(!settings->TooSoonPercent->isEnabled());
            settings->ShortLapPercent->setValue(50);
            settings->MissedFactor->setValue(2.5);
            QTest::mouseClick(settings->OkButton, Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("Controleinstellingen1"));
        QVERIFY(shownDefaults);
        TPlausibilityLimits expected;
        expected.CheckTooSoon = false;
        expected.ShortLapShare = 0.5;
        expected.MissedFactor = 2.5;
        QCOMPARE(LoadPlausibilityLimits(QSettings(Preferences::FilePath(), QSettings::IniFormat)) == expected, true);
        QVERIFY(Preferences::FilePath().startsWith(fx->folder.path()));
        // In force at once: the double entry is no longer pointed out.
        QVERIFY(fx->Race().Check().Warnings().empty());
        QVERIFY(CheckWarning(*fx)->isHidden());
        // And in the next window; the settings record is not involved.
        fx->Memo1()->SetModified(false);
        TForm1 next(fx->clock, QLocale(QLocale::Dutch, QLocale::Netherlands));
        QVERIFY(next.Race().Check().Limits() == expected);
        QVERIFY(!QFile::exists(fx->form->SettingsPath()));
    }

    void compareShowsThePlantedDifferenceAndTakesItOver() {
        fx->Memo1()->setPlainText("1\n2\n3\n4\n");
        // The second operator's list: line 3 typed as 33, in Windows-1252 with old Mac line breaks.
        const QString other = fx->folder.filePath("teller2.txt");
        WriteBytes(other, "1\r2\r33\r4\r");
        FileDialogs::SetNextFileName(other);
        QString summaryBefore, summaryAfter, title;
        QVariant background;
        int foundWhileOpen = -1;
        AnswerNextDialog([&](QWidget* dialog) {
            auto* compare = qobject_cast<TVergelijk*>(dialog);
            QVERIFY(compare);
            title = compare->windowTitle();
            summaryBefore = compare->Summary->text();
            QCOMPARE(compare->Differences().size(), size_t(1));
            QCOMPARE(compare->SelectedDifference(), 0);
            const QModelIndex own = compare->Table->model()->index(2, 1);
            QCOMPARE(own.data().toString(), QString("3"));
            QCOMPARE(compare->Table->model()->index(2, 3).data().toString(), QString("33"));
            background = own.data(Qt::BackgroundRole);
            QVERIFY(!compare->Table->model()->index(1, 1).data(Qt::BackgroundRole).isValid());
            QTest::mouseClick(compare->GoButton, Qt::LeftButton);
            foundWhileOpen = fx->Memo1()->FoundLine();
            QTest::mouseClick(compare->TakeOverButton, Qt::LeftButton);
            summaryAfter = compare->Summary->text();
            QTest::mouseClick(compare->CloseButton, Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("Vergelijkenmet1"));
        QCOMPARE(title, QString("Vergelijken met teller2.txt"));
        QCOMPARE(summaryBefore, QString("1 verschil(len)."));
        QCOMPARE(background.value<QColor>(), TVergelijk::ChangedColor());
        QCOMPARE(foundWhileOpen, 2);
        QCOMPARE(summaryAfter, QString("Geen verschillen."));
        QCOMPARE(fx->Memo1()->toPlainText(), QString("1\n2\n33\n4\n"));
        // The chart follows the list.
        QCOMPARE(fx->Cell(1, 3), QString("33"));
        // One edit, undone in one step; the chart follows the list back, and forward again with redo.
        fx->Memo1()->undo();
        QCOMPARE(fx->Memo1()->toPlainText(), QString("1\n2\n3\n4\n"));
        QCOMPARE(fx->Cell(1, 3), QString("3"));
        fx->Memo1()->redo();
        QCOMPARE(fx->Cell(1, 3), QString("33"));
    }

    void takingEveryDifferenceOverGivesTheOtherList_data() {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QByteArray>("other");
        QTest::addColumn<QString>("expected");
        QTest::newRow("changed, missing and extra") << "1\n2\n3\n4\n5\n"
                                                    << QByteArray("1\r\n22\r\n3\r\n5\r\n6\r\n") << "1\n22\n3\n5\n6\n";
        QTest::newRow("first line missing") << "2\n3\n" << QByteArray("1\n2\n3\n") << "1\n2\n3\n";
        QTest::newRow("last line extra, no final break") << "1\n2\n3" << QByteArray("1\n2\n") << "1\n2";
        QTest::newRow("only line extra") << "9\n" << QByteArray("") << "";
        QTest::newRow("line missing at the end, no final break") << "1\n2" << QByteArray("1\n2\n3") << "1\n2\n3";
        QTest::newRow("into an empty list") << "" << QByteArray("7\xe9\n8\n") << QString::fromLatin1("7\xe9\n8\n");
    }

    void takingEveryDifferenceOverGivesTheOtherList() {
        QFETCH(QString, own);
        QFETCH(QByteArray, other);
        QFETCH(QString, expected);
        fx->Memo1()->setPlainText(own);
        const QString path = fx->folder.filePath("ander.txt");
        WriteBytes(path, other);
        FileDialogs::SetNextFileName(path);
        int steps = 0;
        AnswerNextDialog([&steps](QWidget* dialog) {
            auto* compare = qobject_cast<TVergelijk*>(dialog);
            QVERIFY(compare);
            while (!compare->Differences().empty() && steps < 10) {
                compare->SelectDifference(0);
                QTest::mouseClick(compare->TakeOverButton, Qt::LeftButton);
                ++steps;
            }
            compare->accept();
        });
        QVERIFY(fx->Trigger("Vergelijkenmet1"));
        QVERIFY(steps < 10);
        QCOMPARE(SplitPassingText(fx->Memo1()->toPlainText()), SplitPassingText(expected));
    }

    void compareWithAFileThatCannotBeRead() {
        fx->Memo1()->setPlainText("1\n2\n");
        FileDialogs::SetNextFileName(fx->folder.filePath("bestaat-niet.txt"));
        QVERIFY(fx->Trigger("Vergelijkenmet1"));
        QCOMPARE(MessageBoxes::Shown(), QStringList{"Fout bij openen van bestand!"});
        QCOMPARE(fx->Memo1()->toPlainText(), QString("1\n2\n"));
    }
};

QTEST_MAIN(CheckWindowTest)
#include "test_checkwindow.moc"
