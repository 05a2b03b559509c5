/*
 * Tests how the program handles its command line, both by calling ParseCommandLine directly and by
 * starting the built binary as a separate process. The parser test checks three things for each
 * data row: the chosen action, the race path made absolute against the current directory, and
 * whether an error text is set. The process tests run without a display. Help and version must
 * print to stdout and exit with 0; usage errors must print one line to stderr and exit with 2. The
 * window tests build a TWindowFixture whose setup calls OpenAtStart, then check the title, memo
 * and shown message boxes. The recovery case writes a journal first and queues answers that the
 * questions consume in order.
 */
#include "AppTestSupport.h"

#include "CommandLine.h"
#include "files/Recovery.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QToolButton>

namespace {
using TAction = TCommandLine::TAction;

// An exitCode of -1 marks a run that did not end normally, including one killed after the timeout.
struct TRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The program as a user starts it from a terminal. Without a display unless `environment` gives one.
TRun RunKalvitor(const QStringList& args, const QStringList& environment = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With both display variables removed, the xcb platform has no server to reach unless
    // `environment` supplies one.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // The platform a desktop would use: it cannot start here, so anything that needs a window fails.
    env.insert("QT_QPA_PLATFORM", "xcb");
    // As a desktop session has it, so Qt has nothing to say about its absence.
    static QTemporaryDir runtime;
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // Each entry is split at its first '=' and the rest is kept whole. For example,
    // "QT_QPA_PLATFORM=offscreen" replaces the xcb inserted above.
    for (const QString& setting : environment)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(KALVITOR_BIN, args);
    // Waits up to 60 s. A killed process reports CrashExit, so the result below gets exitCode -1.
    if (!process.waitForFinished(60000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// Writes the bytes as given, CR LF included. Returns an empty path when the file cannot be opened.
QString WriteRace(const QTemporaryDir& folder, const QString& name, const QByteArray& passings) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(passings);
    return path;
}
} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void parses_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("raceFile");
        // The expected path for a relative race is the current directory joined with the name,
        // e.g. "race.txt" becomes here + "/race.txt".
        const QString here = QDir::currentPath();
        QTest::newRow("nothing") << QStringList{} << int(TAction::Run) << QString();
        QTest::newRow("a race, made absolute") << QStringList{"race.txt"} << int(TAction::Run) << here + "/race.txt";
        QTest::newRow("an absolute race") << QStringList{"/r/race.txt"} << int(TAction::Run) << "/r/race.txt";
        QTest::newRow("--help") << QStringList{"--help"} << int(TAction::Help) << QString();
        QTest::newRow("-h") << QStringList{"-h"} << int(TAction::Help) << QString();
        QTest::newRow("--version") << QStringList{"--version"} << int(TAction::Version) << QString();
        QTest::newRow("-v") << QStringList{"-v"} << int(TAction::Version) << QString();
        // Before Qt has taken its own options they look unknown; help must still answer.
        QTest::newRow("help behind a Qt option")
            << QStringList{"-platform", "xcb", "--help"} << int(TAction::Help) << QString();
        // Both options are present and help is chosen, even though -v comes first.
        QTest::newRow("help wins over version") << QStringList{"-v", "-h"} << int(TAction::Help) << QString();
        QTest::newRow("unknown option") << QStringList{"--bogus"} << int(TAction::UsageError) << QString();
        QTest::newRow("two races") << QStringList{"a.txt", "b.txt"} << int(TAction::UsageError) << QString();
        QTest::newRow("-- ends the options")
            << QStringList{"--", "-race.txt"} << int(TAction::Run) << here + "/-race.txt";
        // After "--", even "--help" is taken as a race file name and made absolute.
        QTest::newRow("--help after -- is a file")
            << QStringList{"--", "--help"} << int(TAction::Run) << here + "/--help";
        QTest::newRow("option after --") << QStringList{"--", "a.txt", "-x"} << int(TAction::UsageError) << QString();
    }
    void parses() {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, raceFile);
        const TCommandLine line = ParseCommandLine(args);
        QCOMPARE(int(line.Action), action);
        QCOMPARE(line.RaceFile, raceFile);
        // Every row expects an error text exactly when the action is UsageError, and none
        // otherwise.
        QCOMPARE(line.Error.isEmpty(), action != int(TAction::UsageError));
    }

    void helpAndVersionAnswerWithoutADisplay() {
        for (const char* option : {"--help", "-h"}) {
            const TRun run = RunKalvitor({option});
            QCOMPARE(run.exitCode, 0);
            // The output is decoded with the local 8-bit encoding and must equal the usage text
            // exactly, with nothing extra.
            QCOMPARE(QString::fromLocal8Bit(run.out), CommandLineUsage());
            QVERIFY2(run.err.isEmpty(), run.err.constData());
        }
        for (const char* option : {"--version", "-v"}) {
            const TRun run = RunKalvitor({option});
            QCOMPARE(run.exitCode, 0);
            // KALVITOR_VERSION is joined to the surrounding literals at compile time, so the first
            // line must be "kalvitor <version>".
            QVERIFY2(run.out.startsWith("kalvitor " KALVITOR_VERSION "\n"), run.out.constData());
            QVERIFY(run.out.contains("GPL"));
            QVERIFY2(run.err.isEmpty(), run.err.constData());
        }
    }

    void usageErrorsEndWithStatusTwo() {
        const struct {
            QStringList args;
            QByteArray message;
        } cases[] = {
            {{"--bogus"}, "kalvitor: onbekende optie: --bogus (zie kalvitor --help)\n"},
            {{"a.txt", "b.txt"}, "kalvitor: meer dan een wedstrijdbestand opgegeven (zie kalvitor --help)\n"},
            // Qt's own options are Qt's: what is left after them is checked.
            {{"-platform", "offscreen", "--bogus"}, "kalvitor: onbekende optie: --bogus (zie kalvitor --help)\n"},
        };
        for (const auto& c : cases) {
            // Offscreen is given here so the run can start, and the only failure left is the
            // argument check.
            const TRun run = RunKalvitor(c.args, {"QT_QPA_PLATFORM=offscreen"});
            QCOMPARE(run.exitCode, 2);
            QCOMPARE(run.err, c.message);
            QVERIFY(run.out.isEmpty());
        }
        // The platform given on the command line is the one used: without it this run could not start at all.
        const TRun run = RunKalvitor({"-platform", "offscreen", "a.txt", "b.txt"});
        QCOMPARE(run.exitCode, 2);
    }

    // Opens a three-passing race at start up, with CR LF line ends in the file.
    void raceNamedAtStartOpensAsOpenenWould() {
        QTemporaryDir races;
        const QString path = WriteRace(races, "avond.txt", "5\r\n3\r\n5\r\n");
        TWindowFixture fx([&](TWindowFixture& f) { f.form->OpenAtStart(path); });
        // QTRY_COMPARE polls until the title matches, allowing for the opening to complete after
        // the fixture is built.
        QTRY_COMPARE(fx.form->windowTitle(), QString("Kalvitor - avond.txt"));
        QCOMPARE(fx.Race().FileName(), path);
        QCOMPARE(fx.Memo1()->toPlainText(), QString("5\n3\n5\n"));
        QCOMPARE(MessageBoxes::Shown(), QStringList{"Totaal 3 doorkomsten geteld."});
        QVERIFY(!fx.LiveButton1()->isChecked());
        QCOMPARE(fx.Cell(2, 1), QString("5"));
    }

    void raceThatCannotBeReadAtStartGivesTheOpenMessage() {
        QTemporaryDir races;
        TWindowFixture fx([&](TWindowFixture& f) { f.form->OpenAtStart(races.filePath("weg.txt")); });
        QTRY_COMPARE(MessageBoxes::Shown(), QStringList{"Fout bij openen van bestand!"});
        QCOMPARE(fx.form->windowTitle(), QString("Kalvitor"));
        QVERIFY(fx.Race().FileName().isEmpty());
    }

    void crashedRaceIsOfferedBeforeTheRaceNamedAtStart_data() {
        // The first two columns are the answers to queue: the restore answer, and the answer to
        // the unsaved-data question, where 0 queues none. The last two are the expected memo text
        // and the expected number of message boxes.
        QTest::addColumn<int>("restore");
        QTest::addColumn<int>("unsaved");
        QTest::addColumn<QString>("passings");
        QTest::addColumn<int>("questions");
        // Not restored, the race is kept aside and the operator told where.
        QTest::newRow("not restored: the named race opens") << int(QMessageBox::No) << 0 << "8\n9\n" << 3;
        QTest::newRow("restored, then given up for it") << int(QMessageBox::Yes) << int(QMessageBox::No) << "8\n9\n"
                                                        << 3;
        // Cancel on the save question keeps the restored "4\n4\n", and no count message follows,
        // so two boxes.
        QTest::newRow("restored and kept") << int(QMessageBox::Yes) << int(QMessageBox::Cancel) << "4\n4\n" << 2;
    }
    void crashedRaceIsOfferedBeforeTheRaceNamedAtStart() {
        QFETCH(int, restore);
        QFETCH(int, unsaved);
        QFETCH(QString, passings);
        QFETCH(int, questions);
        QTemporaryDir races;
        const QString path = WriteRace(races, "named.txt", "8\r\n9\r\n");
        TWindowFixture fx([&](TWindowFixture& f) {
            TRecoveryJournal crashed(f.form->RecoveryFolder());
            // A journal written before OpenAtStart stands for the crashed race that must be
            // offered first.
            QVERIFY(crashed.Write({"4\n4\n", {}, 0, 1100, {}}));
            f.form->OpenAtStart(path);
            // Answers are queued in the order the questions come: restore first, then the save
            // question.
            MessageBoxes::SetNextAnswer(QMessageBox::StandardButton(restore));
            if (unsaved)
                MessageBoxes::SetNextAnswer(QMessageBox::StandardButton(unsaved));
        });
        QTRY_COMPARE(MessageBoxes::Shown().size(), questions);
        // The short wait lets any extra box appear, so the size is checked again to be exactly
        // `questions`.
        QTest::qWait(20);
        const QStringList shown = MessageBoxes::Shown();
        QCOMPARE(shown.size(), questions);
        QVERIFY(shown[0].endsWith("Herstellen?"));
        if (unsaved)
            QCOMPARE(shown[1], QString("Gegevens zijn nog niet bewaard, Bewaren ?"));
        if (restore == int(QMessageBox::No))
            QVERIFY(shown[1].startsWith("De wedstrijd is opzij gezet als "));
        // Unless the save question was cancelled, the named race's two passings, 8 and 9, are
        // counted last.
        if (unsaved != int(QMessageBox::Cancel))
            QCOMPARE(shown.last(), QString("Totaal 2 doorkomsten geteld."));
        QCOMPARE(fx.Memo1()->toPlainText(), passings);
        // The memo is marked unmodified so the fixture ends with no unsaved race pending.
        fx.Memo1()->SetModified(false);
    }
};

QTEST_MAIN(CommandLineTest)
#include "test_commandline.moc"
