#include "AppTestSupport.h"

#include "LayoutCheck.h"

#include "ChartView.h"
#include "FileDialogs.h"
#include "TimingStrip.h"
#include "files/RaceFiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolButton>

namespace {
constexpr double kSecond = 1.0 / 86400.0;
} // namespace

class RaceWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

    QLabel* Label(const char* name) { return fx->Panel2()->findChild<QLabel*>(name); }
    void ClickRegistration() { QTest::mouseClick(fx->SpeedButton1(), Qt::LeftButton); }

private slots:
    void init() { fx = std::make_unique<TWindowFixture>(); }
    void cleanup() {
        fx->Memo1()->SetModified(false);
        fx.reset();
    }

    // A race with one line of 10 MB: a click into that line lands on the character under the mouse, a click on the
    // chart selects the cell, and an Enter below places its passing; each returns as in any race.
    void aTenMegabyteLineAnswersClicksAndEnter() {
        const QString path = fx->folder.filePath("lang.txt");
        const QString longLine = QString(10'000'000, u'9');
        QVERIFY(WriteRaceFile(path, "7\n8\n" + longLine + "\n7\n", {}, 0, 1100).Ok());
        FileDialogs::SetNextFileName(path);
        // Such a line does not look like a passing list: the operator opens it all the same.
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        QVERIFY(fx->Trigger("Openen1"));
        QCOMPARE(fx->Memo1()->Line(2), longLine);

        TPassingListEdit* list = fx->Memo1();
        // The open leaves the caret at the end of the list; line 2 is found from there.
        const QRect first = list->cursorRect();
        const int x = list->viewport()->width() / 2;
        const int y = first.center().y() + (2 - list->CaretLine()) * first.height();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, y));
        QCOMPARE(list->CaretLine(), 2);
        // The caret stands where the mouse was, within a character.
        const QRect caret = list->cursorRect();
        QVERIFY2(qAbs(caret.x() - x) <= list->fontMetrics().maxWidth(), qPrintable(QString::number(caret.x())));
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->cursorRect().y(), caret.y());
        list->viewport()->repaint();

        TChartView* chart = fx->StringGrid1();
        QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, chart->CellRect(1, 2).center());
        QCOMPARE(fx->form->SelectedCell().Row, 2);
        chart->viewport()->repaint();

        fx->LiveButton1()->setChecked(true);
        list->moveCursor(QTextCursor::End);
        fx->TypeLine("8");
        QCOMPARE(fx->Cell(2, 2), QString("8"));
        fx->form->repaint();
    }

    void registrationTimesLivePassingsAndTheClock() {
        const double start = fx->clock.Now();
        ClickRegistration();
        QCOMPARE(fx->Race().RaceStart(), start);
        QVERIFY(fx->Timer1()->isActive());
        QCOMPARE(Label("Label2")->text(), QString("0:00:00"));
        fx->clock.Advance(123.120 * kSecond);
        fx->TypeLine("7");
        QCOMPARE(Label("Label4")->text(), QString("7: 2:03.120"));
        QCOMPARE(Label("Label8")->text(), QString("7"));
        fx->clock.Advance(61.5 * kSecond);
        fx->TypeLine("7");
        QCOMPARE(Label("Label4")->text(), QString("7: 1:01.500"));
        QCOMPARE(Label("Label6")->text(), QString("2 in 1:01.500"));
        QCOMPARE(fx->Race().TimeList().size(), size_t(2));
        fx->form->Timer1Timer();
        QCOMPARE(Label("Label2")->text(), QString("0:03:04"));
        // Switching off stops the clock and keeps its text.
        ClickRegistration();
        QVERIFY(!fx->Timer1()->isActive());
        QCOMPARE(Label("Label2")->text(), QString("0:03:04"));
    }

    // A new race begun while registration runs has no start: passings are recorded with their times, the clock
    // runs from the heat's first passing, and a rider's first lap has no time, so no few-second "lap" becomes the
    // fastest.
    void aNewRaceDuringRegistrationTimesNoFirstLap() {
        ClickRegistration();
        fx->TypeLine("3");
        fx->Memo1()->SetModified(false);
        QVERIFY(fx->Trigger("Nieuw1"));
        QVERIFY(fx->SpeedButton1()->isChecked());
        QVERIFY(fx->Timer1()->isActive());
        fx->clock.Advance(70 * kSecond);
        fx->TypeLine("7");
        fx->clock.Advance(5 * kSecond);
        fx->TypeLine("8");
        QCOMPARE(fx->Race().TimeList().size(), size_t(2));
        QCOMPARE(Label("Label4")->text(), QString());
        QCOMPARE(Label("Label6")->text(), QString());
        QCOMPARE(Label("Label8")->text(), QString());
        fx->form->Timer1Timer();
        QCOMPARE(Label("Label2")->text(), QString("0:00:05"));
        fx->clock.Advance(55 * kSecond);
        fx->TypeLine("7");
        QCOMPARE(Label("Label4")->text(), QString("7: 1:00.000"));
        QCOMPARE(Label("Label6")->text(), QString("2 in 1:00.000"));
        QCOMPARE(Label("Label8")->text(), QString("7"));
        // No false start goes into the race file.
        const QString path = fx->folder.filePath("heat");
        FileDialogs::SetNextFileName(path);
        QVERIFY(fx->Trigger("Bewaren1"));
        QCOMPARE(FileBytes(path + ".tim").left(8), QByteArray(8, '\0'));
    }

    // The strip in the font the machine has, with the longest values it is laid out for: a clock just before
    // midnight, the fastest lap in lap 999 by rider 9999, and an hour-long lap at a three-digit speed.
    void theStripShowsItsLongestValuesWhole() {
        const QString rider = QStringLiteral("9999");
        // The rider's 998 laps so far, a minute apart, come in as a race brought back from the journal holds them.
        const double earlier = fx->clock.Now();
        TRecoveryState state{QString(rider + u'\n').repeated(998), {}, 0, 1100, {}};
        for (int lap = 1; lap <= 998; ++lap)
            state.TimeList.push_back({rider, TDataRec{earlier - (998 - lap) * 60 * kSecond, 0, lap - 1, lap}});
        fx->Race().Restore(state);
        QVERIFY(fx->Trigger("Kalvitormaken1"));
        fx->Race().SetCircuitLength(999989);
        ClickRegistration();
        fx->clock.Advance(3599.999 * kSecond);
        fx->TypeLine(rider);
        QCOMPARE(Label("Label6")->text(), QString("999 in 59:59.999"));
        QCOMPARE(Label("Label8")->text(), rider);
        fx->clock.Advance((86399 - 3599.999) * kSecond);
        fx->form->Timer1Timer();
        QCOMPARE(Label("Label2")->text(), QString("23:59:59"));
        QTest::mouseClick(fx->LiveButton1(), Qt::LeftButton); // live off: selecting a cell reads it out
        fx->StringGrid1()->SetCurrentCell(999, 1);
        QCOMPARE(Label("Label4")->text(), QString("9999: 59:59.999 = 999,99 km/u"));

        VERIFY_TEXTS_WHOLE(fx->form.get());
        // The strip reads in its design order, left to right.
        const QList<QWidget*> order = {
            fx->SpeedButton1(), Label("Label2"), Label("Label3"),
            Label("Label4"),    Label("Label5"), Label("Label6"),
            Label("Label7"),    Label("Label8"), fx->Panel2()->findChild<QToolButton*>("SpeedButton2")};
        for (qsizetype i = 1; i < order.size(); ++i)
            QVERIFY2(order[i - 1]->geometry().right() < order[i]->x(), qPrintable(order[i]->objectName()));
        QVERIFY(fx->form->width() >= fx->form->minimumSizeHint().width());
    }

    // A start number longer than any the strip was laid out for widens the window rather than being cut.
    void aLongerStartNumberWidensTheWindow() {
        const int before = fx->form->width();
        TTimingLabels labels;
        labels.LapTime = QStringLiteral("Zijspan-Team-Noord-123: 1:02.345 = 63,52 km/u");
        labels.FastestLap = QStringLiteral("12 in 1:02.345");
        labels.FastestBy = QStringLiteral("Zijspan-Team-Noord-123");
        fx->Panel2()->Show(labels);
        QTRY_VERIFY(fx->form->width() > before);
        VERIFY_TEXTS_WHOLE(fx->form.get());
    }

    void selectingACellShowsItsLapTimeAndSpeedOutsideLiveMode() {
        ClickRegistration();
        fx->clock.Advance(70 * kSecond);
        fx->TypeLine("9");
        fx->clock.Advance(72.5 * kSecond);
        fx->TypeLine("9");
        QTest::mouseClick(fx->LiveButton1(), Qt::LeftButton); // live off: the readout works
        fx->StringGrid1()->SetCurrentCell(2, 1);
        QCOMPARE(Label("Label4")->text(), QString("9: 1:12.500 = 54,62 km/u"));
        QCOMPARE(fx->form->SelectedCell().Col, 2);
    }

    void flagOnF12IsTimedEvenWithRegistrationOff() {
        fx->TypeLine("3");
        QTest::keyClick(fx->Memo1(), Qt::Key_F12);
        QCOMPARE(fx->Race().TimeList().size(), size_t(1));
        QCOMPARE(fx->Race().TimeList()[0].Record->LineIndex, 1);
    }

    void saveAndOpenKeepTheRaceWithItsTimes() {
        ClickRegistration();
        fx->clock.Advance(30 * kSecond);
        fx->TypeLine("5");
        fx->TypeLine("6");
        ClickRegistration();
        fx->Race().SetCircuitLength(1500);
        const QString path = fx->folder.filePath("race");
        FileDialogs::SetNextFileName(path);
        QVERIFY(fx->Trigger("Bewaren1"));
        QCOMPARE(fx->form->windowTitle(), QString("Kalvitor - race.txt"));
        QCOMPARE(FileBytes(path + ".txt"), QByteArray("5\r\n6\r\n"));
        QCOMPARE(FileBytes(path + ".tmn"), QByteArray("5\r\n6\r\n"));
        QCOMPARE(FileBytes(path + ".tim").size(), 12 + 2 * 20);
        QVERIFY(!fx->Memo1()->IsModified());

        QVERIFY(fx->Trigger("Nieuw1"));
        QCOMPARE(fx->form->windowTitle(), QString("Kalvitor"));
        QVERIFY(fx->Race().TimeList().empty());
        fx->Race().SetCircuitLength(900);
        FileDialogs::SetNextFileName(path + ".txt");
        QVERIFY(fx->Trigger("Openen1"));
        QCOMPARE(fx->Memo1()->toPlainText(), QString("5\n6\n"));
        QCOMPARE(MessageBoxes::Shown().last(), QString("Totaal 2 doorkomsten geteld."));
        QVERIFY(!fx->LiveButton1()->isChecked());
        QCOMPARE(fx->Race().TimeList().size(), size_t(2));
        QCOMPARE(fx->Race().CircuitLength(), 1500);
        QCOMPARE(fx->Race().RaceStart(), 45000.5);
        QCOMPARE(fx->Cell(FindColumnForTest("Uitslag"), 1), QString("5"));
    }

    void unsavedChangesAreNeverLostThroughThePrompt() {
        fx->TypeLine("12");
        // Cancel keeps the race.
        MessageBoxes::SetNextAnswer(QMessageBox::Cancel);
        fx->Trigger("Nieuw1");
        QCOMPARE(fx->Memo1()->toPlainText(), QString("12\n"));
        // Yes, then the save dialog cancelled: the command is cancelled too.
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        FileDialogs::SetNextFileName(QString());
        fx->Trigger("Nieuw1");
        QCOMPARE(fx->Memo1()->toPlainText(), QString("12\n"));
        // Yes, then a save that fails (a folder stands where the file should go): still nothing lost.
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        QVERIFY(QDir(fx->folder.path()).mkdir("blocked.txt"));
        FileDialogs::SetNextFileName(fx->folder.filePath("blocked.txt"));
        fx->Trigger("Nieuw1");
        QCOMPARE(fx->Memo1()->toPlainText(), QString("12\n"));
        // The close box asks the same.
        MessageBoxes::SetNextAnswer(QMessageBox::Cancel);
        QVERIFY(!fx->form->close());
        QVERIFY(fx->form->isVisible());
        // No: the race goes.
        MessageBoxes::SetNextAnswer(QMessageBox::No);
        fx->Trigger("Nieuw1");
        QCOMPARE(fx->Memo1()->toPlainText(), QString());
    }

    void aFileThatCannotBeOpenedLeavesAnEmptyRace() {
        fx->TypeLine("4");
        fx->Memo1()->SetModified(false);
        FileDialogs::SetNextFileName(fx->folder.filePath("missing.txt"));
        fx->Trigger("Openen1");
        QCOMPARE(MessageBoxes::Shown(), QStringList({"Fout bij openen van bestand!"}));
        QCOMPARE(fx->Memo1()->toPlainText(), QString());
        QCOMPARE(fx->form->windowTitle(), QString("Kalvitor"));
    }

    void savingWithoutTimesRemovesStaleCompanions() {
        const QString path = fx->folder.filePath("heat.txt");
        for (const char* ext : {".tmn", ".tim"}) {
            QFile stale(fx->folder.filePath(QString("heat") + ext));
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("old");
        }
        fx->TypeLine("1");
        FileDialogs::SetNextFileName(path);
        fx->Trigger("Bewaren1");
        QVERIFY(QFile::exists(path));
        QVERIFY(!QFile::exists(fx->folder.filePath("heat.tmn")));
        QVERIFY(!QFile::exists(fx->folder.filePath("heat.tim")));
    }

private:
    int FindColumnForTest(const QString& header) {
        for (int c = 0; c < fx->Race().Grid().ColCount(); ++c)
            if (fx->Cell(c, 0) == header)
                return c;
        return -1;
    }
};

QTEST_MAIN(RaceWindowTest)
#include "test_racewindow.moc"
