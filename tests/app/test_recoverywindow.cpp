#include "AppTestSupport.h"

#include "FileDialogs.h"
#include "StatusStraf.h"
#include "files/RaceFiles.h"
#include "files/Recovery.h"
#include "files/Settings.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "race/RaceSession.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {
QStringList RecoveryFiles(const QString& folder) {
    return QDir(folder).entryList({"*.kvr"}, QDir::Files, QDir::Name);
}

std::optional<TRecoveryState> JournalOf(TWindowFixture& fx) {
    const QStringList files = RecoveryFiles(fx.form->RecoveryFolder());
    if (files.size() != 1)
        return std::nullopt;
    QFile file(QDir(fx.form->RecoveryFolder()).filePath(files.first()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return DecodeRecoveryState(file.readAll());
}

// What a run that died leaves behind: a journal file whose lock is gone.
void LeaveCrashedRace(const QString& folder, const TRecoveryState& state) {
    TRecoveryJournal crashed(folder);
    QVERIFY(crashed.Write(state));
}

// A race of ten passings in `folder`/wedstrijd, opened by a run that typed two more and was killed: its journal, in
// `journals`, names the race's files. Answers the race file.
QString LeaveCrashedOpenedRace(const QString& folder, const QString& journals) {
    QDir(folder).mkdir("wedstrijd");
    const QString path = QDir(folder).filePath("wedstrijd/race.txt");
    PutTestFile(path, "1\n2\n3\n4\n5\n1\n2\n3\n4\n5\n");
    TFixedClock clock{45000.5};
    TTextPassingList passingList;
    TFixedTextMeasure measure;
    TRace race{passingList, clock, QLocale(QLocale::Dutch, QLocale::Netherlands), measure};
    TRaceSession session{race, clock};
    session.Start(journals);
    if (!race.Open(path, StartupSettings(TFontSpec{"Arial", 10, 0, 0})).Ok())
        return {};
    passingList.Append("4\n5\n");
    if (!session.WriteNow())
        return {};
    return path;
}
} // namespace

class RecoveryWindowTest : public QObject {
    Q_OBJECT
private slots:
    void everyConfirmedPassingReachesTheJournalAtOnce() {
        TWindowFixture fx;
        fx.TypeLine("23");
        auto journal = JournalOf(fx);
        QVERIFY(journal);
        QCOMPARE(journal->PassingText, QString("23\n"));
        QTest::keyClick(fx.Memo1(), Qt::Key_F12);
        journal = JournalOf(fx);
        QCOMPARE(journal->PassingText, QString("23\nvlag\n"));
        QCOMPARE(journal->TimeList.size(), size_t(1));
        // Other edits follow within a second.
        QTest::keyClicks(fx.Memo1(), "7");
        QTRY_COMPARE_WITH_TIMEOUT(JournalOf(fx)->PassingText, QString("23\nvlag\n7"), 2000);
    }

    void aCrashedRaceIsOfferedAndRestoredExactly() {
        TDataRec record{45000.25, 0, 1, 1};
        const TRecoveryState state{"5\n7\n5\n", {{"7", record}}, 45000.2, 1234, "/tmp/avond.txt"};
        TWindowFixture fx([&](TWindowFixture& f) {
            LeaveCrashedRace(f.form->RecoveryFolder(), state);
            MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        });
        QTRY_COMPARE(fx.Memo1()->toPlainText(), state.PassingText);
        QCOMPARE(MessageBoxes::Shown().size(), 1);
        QVERIFY(MessageBoxes::Shown().first().startsWith(
            "Er is een wedstrijd gevonden die niet is bewaard (3 doorkomsten, laatste wijziging "));
        QVERIFY(MessageBoxes::Shown().first().endsWith("). Herstellen?"));
        QVERIFY(fx.Memo1()->IsModified());
        QCOMPARE(fx.form->windowTitle(), QString("Kalvitor - avond.txt"));
        QCOMPARE(fx.Race().CircuitLength(), 1234);
        QCOMPARE(fx.Race().RaceStart(), 45000.2);
        QCOMPARE(fx.Race().TimeList().size(), size_t(1));
        QCOMPARE(fx.Cell(2, 1), QString("5"));
        // The old file went; this run's journal holds the race now.
        QCOMPARE(RecoveryFiles(fx.form->RecoveryFolder()).size(), 1);
        QCOMPARE(JournalOf(fx)->PassingText, state.PassingText);
    }

    // A decision taken in the status dialog is unsaved work: it reaches the journal within a second, and a crashed
    // race's decisions come back with it.
    void aDecisionReachesTheJournalAndComesBackAfterACrash() {
        QByteArray decisions;
        {
            TWindowFixture fx;
            fx.TypeLine("7");
            fx.TypeLine("12");
            AnswerNextDialog([](QWidget* dialog) {
                auto* status = qobject_cast<TStatusStraf*>(dialog);
                QVERIFY(status);
                QTest::keyClicks(status->StartNumber, "12");
                QTest::mouseClick(status->Disqualified, Qt::LeftButton);
                QTest::mouseClick(status->OkButton, Qt::LeftButton);
            });
            QVERIFY(fx.Trigger("Statusenstraffen1"));
            QVERIFY(fx.Race().Status().Find("12"));
            QTRY_VERIFY_WITH_TIMEOUT(!JournalOf(fx)->Status.isEmpty(), 2000);
            decisions = JournalOf(fx)->Status;
            QVERIFY(decisions.contains("12;DSQ"));
        }
        const TRecoveryState crashed{"7\n12\n", {}, 0, 1500, {}, {}, decisions};
        TWindowFixture fx([&](TWindowFixture& f) {
            LeaveCrashedRace(f.form->RecoveryFolder(), crashed);
            MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        });
        QTRY_COMPARE(fx.Memo1()->toPlainText(), crashed.PassingText);
        const TRiderDecision* restored = fx.Race().Status().Find("12");
        QVERIFY(restored);
        QVERIFY(restored->Disqualified);
        QCOMPARE(JournalOf(fx)->Status, decisions);
    }

    void declinedRaceIsKeptAsideAndNotOfferedAgain() {
        QTemporaryDir shared;
        const QString folder = shared.filePath("herstel");
        LeaveCrashedRace(folder, {"9\n", {}, 0, 1100, {}});
        {
            TWindowFixture fx([&](TWindowFixture& f) {
                f.form->SetRecoveryFolder(folder);
                MessageBoxes::SetNextAnswer(QMessageBox::No);
            });
            // The offer is posted by the first paint: once the calls posted so far have run, it has been made.
            RunPostedCalls();
            // The offer, then where the race was put and whether it may go now (unanswered: it stays).
            QCOMPARE(MessageBoxes::Shown().size(), 2);
            QCOMPARE(fx.Memo1()->toPlainText(), QString());
            const QStringList kept = QDir(folder).entryList({"*aangehouden*"}, QDir::Files);
            QCOMPARE(kept.size(), 1);
            QCOMPARE(MessageBoxes::Shown().at(1),
                     QString("De wedstrijd is opzij gezet als %1. Over 7 dagen wordt dit bestand verwijderd. Nu al "
                             "verwijderen?")
                         .arg(QDir::toNativeSeparators(QDir(folder).filePath(kept.first()))));
            fx.form->close(); // a clean end with nothing unsaved removes its own journal
        }
        TWindowFixture again([&](TWindowFixture& f) { f.form->SetRecoveryFolder(folder); });
        // An offer would have been posted by the first paint, so it runs before the calls posted after it.
        RunPostedCalls();
        QVERIFY(MessageBoxes::Shown().isEmpty());
    }

    // The race folder is away (a USB stick not in yet): the operator is told, the work waits, and once the folder is
    // back the work is offered as the race it was.
    void workOnAMissingRaceWaitsAndIsOfferedWhenTheRaceIsBack() {
        QTemporaryDir shared;
        const QString journals = shared.filePath("herstel");
        const QString race = LeaveCrashedOpenedRace(shared.path(), journals);
        QVERIFY(!race.isEmpty());
        QVERIFY(QDir(shared.path()).rename("wedstrijd", "stick"));
        {
            TWindowFixture fx([&](TWindowFixture& f) { f.form->SetRecoveryFolder(journals); });
            RunPostedCalls();
            QCOMPARE(MessageBoxes::Shown().size(), 1);
            const QString told = MessageBoxes::Shown().first();
            QVERIFY2(told.startsWith(QString("Er is werk gevonden dat niet is bewaard, aan %1, maar de bestanden van "
                                             "die wedstrijd zijn nu niet te lezen (")
                                         .arg(QDir::toNativeSeparators(race))),
                     qPrintable(told));
            QVERIFY(told.endsWith(QString("). Het herstelbestand blijft staan als %1 en wordt weer aangeboden zodra "
                                          "de bestanden terug zijn.")
                                      .arg(QDir::toNativeSeparators(QDir(journals).filePath("recovery-1.kvr")))));
            QCOMPARE(fx.Memo1()->toPlainText(), QString());
            QVERIFY(QDir(journals).entryList({"*beschadigd*"}, QDir::Files).isEmpty());
            fx.form->close();
        }
        QVERIFY(QDir(shared.path()).rename("stick", "wedstrijd"));
        MessageBoxes::ClearShown();
        TWindowFixture fx([&](TWindowFixture& f) {
            f.form->SetRecoveryFolder(journals);
            MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        });
        QTRY_COMPARE(fx.Memo1()->toPlainText(), QString("1\n2\n3\n4\n5\n1\n2\n3\n4\n5\n4\n5\n"));
        QCOMPARE(MessageBoxes::Shown().size(), 1);
        QVERIFY(MessageBoxes::Shown().first().endsWith("). Herstellen?"));
        QCOMPARE(fx.Race().FileName(), race);
        QVERIFY(fx.Memo1()->IsModified());
    }

    // The race file was changed since (saved over by another copy): the work is offered as a new race on the file as
    // it is now, and the changed file is left alone.
    void workOnAChangedRaceIsOfferedAsANewRace() {
        QTemporaryDir shared;
        const QString journals = shared.filePath("herstel");
        const QString race = LeaveCrashedOpenedRace(shared.path(), journals);
        QVERIFY(!race.isEmpty());
        const QByteArray changed = "1\n2\n3\n4\n5\n1\n2\n3\n4\n9\n";
        PutTestFile(race, changed);
        TWindowFixture fx([&](TWindowFixture& f) {
            f.form->SetRecoveryFolder(journals);
            MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        });
        QTRY_COMPARE(fx.Memo1()->toPlainText(), QString("1\n2\n3\n4\n5\n1\n2\n3\n4\n9\n4\n5\n"));
        QCOMPARE(MessageBoxes::Shown().size(), 1);
        QVERIFY2(
            MessageBoxes::Shown().first().contains(
                QString("), maar de bestanden van %1 zijn sindsdien veranderd.").arg(QDir::toNativeSeparators(race))),
            qPrintable(MessageBoxes::Shown().first()));
        QVERIFY(MessageBoxes::Shown().first().endsWith("Openen als nieuwe wedstrijd?"));
        QCOMPARE(fx.Race().FileName(), QString());
        QVERIFY(fx.Memo1()->IsModified());
        QCOMPARE(FileBytes(race), changed);
    }

    // A journal whose head is damaged cannot be given back; it is set aside, and the operator hears where it is.
    void aDamagedJournalIsSetAsideAndTheOperatorIsTold() {
        QTemporaryDir shared;
        const QString journals = shared.filePath("herstel");
        LeaveCrashedRace(journals, {"9\n8\n", {}, 0, 1100, {}});
        const QString journal = QDir(journals).filePath("recovery-1.kvr");
        QByteArray bytes = FileBytes(journal);
        bytes[20] = static_cast<char>(bytes[20] ^ 0x10);
        PutTestFile(journal, bytes);
        TWindowFixture fx([&](TWindowFixture& f) { f.form->SetRecoveryFolder(journals); });
        RunPostedCalls();
        const QStringList aside = QDir(journals).entryList({"recovery-beschadigd-*.kvr"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(MessageBoxes::Shown(),
                 QStringList(QString("Er is werk gevonden dat niet is bewaard, maar het herstelbestand is beschadigd "
                                     "en kan niet worden gelezen. Het is apart gezet als %1.")
                                 .arg(QDir::toNativeSeparators(QDir(journals).filePath(aside.first())))));
        QCOMPARE(FileBytes(QDir(journals).filePath(aside.first())), bytes);
        QCOMPARE(fx.Memo1()->toPlainText(), QString());
    }

    void aDeclinedRaceGoesWhenTheOperatorSaysSo() {
        QTemporaryDir shared;
        const QString folder = shared.filePath("herstel");
        LeaveCrashedRace(folder, {"9\n", {}, 0, 1100, {}});
        TWindowFixture fx([&](TWindowFixture& f) {
            f.form->SetRecoveryFolder(folder);
            MessageBoxes::SetNextAnswer(QMessageBox::No);
            MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        });
        RunPostedCalls();
        QCOMPARE(MessageBoxes::Shown().size(), 2);
        QVERIFY(QDir(folder).entryList({"*aangehouden*"}, QDir::Files).isEmpty());
        QVERIFY(RecoveryFiles(folder).isEmpty());
    }

    // Nothing unsaved, nothing journaled: not the empty race at start, not a race just opened, and so after a crash
    // no question about either.
    void anUnchangedRaceIsNeverJournaled() {
        TWindowFixture fx;
        fx.TypeLine("5");
        FileDialogs::SetNextFileName(fx.folder.filePath("race.txt"));
        QVERIFY(fx.Trigger("Bewaren1"));
        QTest::qWait(1300); // longer than the delay of the journal after other edits
        QVERIFY(RecoveryFiles(fx.form->RecoveryFolder()).isEmpty());
        fx.form->OpenRace(fx.folder.filePath("race.txt"));
        QTest::qWait(1300);
        QVERIFY(RecoveryFiles(fx.form->RecoveryFolder()).isEmpty());
        QTest::keyClicks(fx.Memo1(), "7");
        QTRY_COMPARE_WITH_TIMEOUT(RecoveryFiles(fx.form->RecoveryFolder()).size(), 1, 2000);
        fx.Memo1()->SetModified(false);
    }

    void savingAndACleanEndRemoveTheJournal() {
        TWindowFixture fx;
        fx.TypeLine("11");
        QCOMPARE(RecoveryFiles(fx.form->RecoveryFolder()).size(), 1);
        FileDialogs::SetNextFileName(fx.folder.filePath("race.txt"));
        QVERIFY(fx.Trigger("Bewaren1"));
        QCOMPARE(RecoveryFiles(fx.form->RecoveryFolder()).size(), 0);
        fx.TypeLine("12");
        QCOMPARE(RecoveryFiles(fx.form->RecoveryFolder()).size(), 1);
        MessageBoxes::SetNextAnswer(QMessageBox::No); // discard through the prompt
        QVERIFY(fx.form->close());
        QCOMPARE(RecoveryFiles(fx.form->RecoveryFolder()).size(), 0);
    }

    void twoRunningCopiesNeverShareAJournal() {
        QTemporaryDir shared;
        const QString folder = shared.filePath("herstel");
        TWindowFixture first([&](TWindowFixture& f) { f.form->SetRecoveryFolder(folder); });
        TWindowFixture second([&](TWindowFixture& f) { f.form->SetRecoveryFolder(folder); });
        first.TypeLine("1");
        second.TypeLine("2");
        QCOMPARE(RecoveryFiles(folder).size(), 2);
        QVERIFY(MessageBoxes::Shown().isEmpty());
    }
};

QTEST_MAIN(RecoveryWindowTest)
#include "test_recoverywindow.moc"
