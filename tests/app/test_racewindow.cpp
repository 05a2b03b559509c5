#include "AppTestSupport.h"

#include "ChartView.h"
#include "FileDialogs.h"
#include "RaceFiles.h"
#include "TimingStrip.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolButton>

namespace {
constexpr double kSecond = 1.0 / 86400.0;

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class RaceWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

    QLabel* Label(const char* name) { return fx->Panel2()->findChild<QLabel*>(name); }
    void ClickRegistration() { QTest::mouseClick(fx->SpeedButton1(), Qt::LeftButton); }

private slots:
    void init() { fx = std::make_unique<TWindowFixture>(); }
    void cleanup() {
        fx->Memo1()->document()->setModified(false);
        fx.reset();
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
        QCOMPARE(Label("Label2")->text(), QString("00:03:04"));
        // Switching off stops the clock and keeps its text.
        ClickRegistration();
        QVERIFY(!fx->Timer1()->isActive());
        QCOMPARE(Label("Label2")->text(), QString("00:03:04"));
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
        QVERIFY(!fx->Memo1()->document()->isModified());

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
        fx->Memo1()->document()->setModified(false);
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
