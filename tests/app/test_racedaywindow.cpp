// Smaller things an official meets during a race day: the clock of a heat begun while registering, the print
// button, the check's own dialogs in Dutch and whole, and a save that would lose characters.
#include "AppTestSupport.h"

#include "Controle.h"
#include "FileDialogs.h"
#include "Uistag.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTreeWidget>

// Each test slot runs against a fresh TWindowFixture, so no race, clock time or dialog answer
// carries over from one test to the next.
class RaceDayWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

private slots:
    void init() { fx = std::make_unique<TWindowFixture>(); }
    void cleanup() {
        // The modified flag is cleared before the window goes, so tearing it down meets no unsaved
        // race; the fx check lets cleanup run even when the fixture holds no form.
        if (fx && fx->form)
            fx->Memo1()->SetModified(false);
        fx.reset();
    }

    void aHeatBegunWhileRegisteringHasARunningClock() {
        fx->SpeedButton1()->click();
        fx->TypeLine("3");
        // With the typed line marked as saved, Nieuw1 starts the new heat without a save prompt
        // while registration stays on.
        fx->Memo1()->SetModified(false);
        QVERIFY(fx->Trigger("Nieuw1"));
        QLabel* clock = fx->Panel2()->findChild<QLabel*>("Label2");
        fx->form->Timer1Timer();
        QCOMPARE(clock->text(), QString("0:00:00"));
        // The fake clock counts in days, so 5 s is 5/86400; the passing of 12 comes 5 s after the
        // new heat.
        fx->clock.Advance(5.0 / 86400);
        fx->TypeLine("12");
        fx->clock.Advance(65.0 / 86400);
        fx->form->Timer1Timer();
        // The clock runs from the heat's first passing, not from Nieuw1: 5 s + 65 s after the new
        // heat, less the 5 s before 12 passed, gives 0:01:05.
        QCOMPARE(clock->text(), QString("0:01:05"));
        // The first lap itself stays untimed.
        QCOMPARE(fx->Panel2()->findChild<QLabel*>("Label4")->text(), QString());
        // A second click switches registration off again.
        fx->SpeedButton1()->click();
    }

    void thePrintButtonIsThereWheneverThereIsAChartToPrint() {
        QAction* print = fx->form->findChild<QAction*>("ToolButton6");
        fx->TypeLine("1");
        // One line alone gives no chart to print; four passings do.
        QVERIFY(!print->isEnabled());
        for (const char* number : {"2", "1", "2"})
            fx->TypeLine(number);
        QVERIFY(print->isEnabled());
        // The answer is queued before the trigger, because Uitslagen1 opens its result dialog
        // modally and would otherwise wait for a user.
        AnswerNextDialog([](QWidget* dialog) {
            auto* uitslag = qobject_cast<TUitslagInstel*>(dialog);
            QVERIFY(uitslag);
            uitslag->accept();
        });
        QVERIFY(fx->Trigger("Uitslagen1"));
        QVERIFY(fx->Race().HasResult());
        // Making the result must not disable printing.
        QVERIFY(print->isEnabled());
    }

    void checkSettingsSpeakDutchNumbers() {
        double factor = 0;
        QString shown;
        AnswerNextDialog([&](QWidget* dialog) {
            auto* settings = qobject_cast<TControleInstellingen*>(dialog);
            QVERIFY(settings);
            QLineEdit* edit = settings->MissedFactor->findChild<QLineEdit*>();
            shown = edit->text();
            // The whole field is selected so the typed "2,5" replaces the shown value instead of
            // joining it.
            edit->selectAll();
            QTest::keyClicks(edit, "2,5");
            QTest::mouseClick(settings->OkButton, Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("Controleinstellingen1"));
        factor = fx->Race().Check().Limits().MissedFactor;
        // The dialog both shows and reads a comma as the decimal sign: 1,5 in, 2,5 out as 2.5.
        QCOMPARE(shown, QString("1,5"));
        QCOMPARE(factor, 2.5);
    }

    void theCheckListShowsEveryWarningWhole() {
        for (int lap = 0; lap < 5; ++lap)
            for (int r = 1; r <= 10; ++r)
                fx->TypeLine(QString::number(r));
        // After five laps of 1 to 10, this lap skips 3 and then starts again at 1, so the check
        // has at least one warning to list in row 0.
        for (const char* number : {"1", "2", "4", "5", "6", "7", "8", "9", "10", "1", "2", "3"})
            fx->TypeLine(number);
        bool whole = false;
        QString text;
        AnswerNextDialog([&](QWidget* dialog) {
            auto* controle = qobject_cast<TControle*>(dialog);
            QVERIFY(controle);
            QTreeWidgetItem* item = controle->List->topLevelItem(0);
            QVERIFY(item);
            text = item->text(2);
            const QRect cell = controle->List->visualRect(controle->List->model()->index(0, 2));
            // Whole means the text's advance fits strictly inside the column's cell and the cell
            // lies inside the visible viewport, not scrolled or clipped away.
            whole = QFontMetrics(controle->List->font()).horizontalAdvance(text) < cell.width() &&
                    controle->List->viewport()->rect().contains(cell);
            QTest::mouseClick(controle->CloseButton, Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("Controle1"));
        QVERIFY(text.contains("gewoonlijk"));
        QVERIFY2(whole, qPrintable(text));
    }

    void aSaveThatWouldLoseCharactersAsksFirst() {
        // Ł comes from an input method, as on a keyboard without it.
        fx->Memo1()->setFocus();
        QTest::keyClicks(fx->Memo1(), "5");
        // keyClicks cannot type Ł, so it is committed as an input method event, as a compose key
        // would do.
        QInputMethodEvent compose;
        compose.setCommitString(QString::fromUtf8("Ł"));
        QCoreApplication::sendEvent(fx->Memo1(), &compose);
        QTest::keyClick(fx->Memo1(), Qt::Key_Return);
        const QString path = fx->folder.filePath("heat.txt");
        // Earlier messages are cleared so Shown holds only the prompt from this save.
        MessageBoxes::ClearShown();
        MessageBoxes::SetNextAnswer(QMessageBox::No);
        FileDialogs::SetNextFileName(path);
        QVERIFY(fx->Trigger("Bewaren1"));
        QCOMPARE(MessageBoxes::Shown(),
                 QStringList{QString::fromUtf8("De lijst bevat tekens die het bestand niet kan bewaren: Ł\n"
                                               "Ze worden als \"?\" bewaard. Toch opslaan?")});
        // Answering No writes nothing and leaves the race marked as modified.
        QVERIFY(!QFile::exists(path));
        QVERIFY(fx->Race().Modified());
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        FileDialogs::SetNextFileName(path);
        QVERIFY(fx->Trigger("Bewaren1"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Yes writes Ł as "?" and ends each line with CR LF.
        QCOMPARE(file.readAll(), QByteArray("5?\r\n"));
    }
};

// QTEST_MAIN builds the application and runs every private slot, with init before and cleanup
// after each.
QTEST_MAIN(RaceDayWindowTest)
#include "test_racedaywindow.moc"
