#include "AppTestSupport.h"

#include "ChartView.h"
#include "FileDialogs.h"
#include "files/RaceFiles.h"
#include "files/Recovery.h"
#include "files/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <optional>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QStringList Journals(const QString& folder) {
    return QDir(folder).entryList({"*.kvr"}, QDir::Files, QDir::Name);
}

std::optional<TRecoveryState> JournalIn(const QString& folder) {
    const QStringList files = Journals(folder);
    if (files.size() != 1)
        return std::nullopt;
    return DecodeRecoveryState(FileBytes(QDir(folder).filePath(files.first())));
}

bool IsRoot() {
    return ::geteuid() == 0;
}

// Two real failures, both for root too: a file-size limit on this process (writes beyond it fail with EFBIG), and,
// for root, a full disk: a 64 KiB tmpfs in a mount namespace of this process's own, so it goes when the test ends.
enum class TFault { FileSizeLimit, FullDisk };

class TFaultyDisk {
public:
    TFaultyDisk(TFault fault, const QString& folder) : fault_(fault), folder_(folder) {
        QDir().mkpath(folder);
        if (fault_ != TFault::FullDisk)
            return;
        static const bool ownNamespace =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        mounted_ = ownNamespace && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted_)
            problem_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~TFaultyDisk() {
        Stop();
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }

    QString Problem() const { return fault_ == TFault::FullDisk && !mounted_ ? problem_ : QString(); }

    // From here on every write that makes a file larger than a few bytes fails.
    void Start() {
        if (fault_ == TFault::FileSizeLimit) {
            oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &oldLimit_);
            rlimit limit = oldLimit_;
            limit.rlim_cur = 4;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            limited_ = true;
            return;
        }
        QFile filler(Filler());
        filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QByteArray block(512, 'f');
        while (filler.write(block) > 0) {
        }
        while (filler.write("f", 1) > 0) {
        }
    }

    void Stop() {
        if (limited_) {
            ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
            std::signal(SIGXFSZ, oldHandler_);
            limited_ = false;
        }
        QFile::remove(Filler());
    }

    QString Reason() const { return fault_ == TFault::FileSizeLimit ? "bestand te groot" : "schijf vol"; }
    // The folder as the program left it, the filler aside.
    QStringList Files() const {
        QStringList files = QDir(folder_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        files.removeAll("filler");
        return files;
    }

private:
    QString Filler() const { return QDir(folder_).filePath("filler"); }

    TFault fault_;
    QString folder_;
    bool mounted_ = false;
    bool limited_ = false;
    QString problem_;
    rlimit oldLimit_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

void AddFaults() {
    QTest::addColumn<int>("fault");
    QTest::newRow("file-size limit") << int(TFault::FileSizeLimit);
    QTest::newRow("full disk") << int(TFault::FullDisk);
}

#define SKIP_UNLESS_AVAILABLE(fault)                                                                                   \
    if ((fault) == TFault::FullDisk && !IsRoot())                                                                      \
    QSKIP("a full disk needs root to mount a small tmpfs")

QLabel* Warning(TWindowFixture& fx) {
    return fx.form->findChild<QLabel*>("RecoveryWarning");
}
} // namespace

class DurableWindowTest : public QObject {
    Q_OBJECT
private slots:
    void failedSaveKeepsTheRaceUnsavedAndSaysWhy_data() { AddFaults(); }
    void failedSaveKeepsTheRaceUnsavedAndSaysWhy() {
        QFETCH(int, fault);
        SKIP_UNLESS_AVAILABLE(TFault(fault));
        TWindowFixture fx;
        const QString folder = fx.folder.filePath("disk");
        TFaultyDisk disk(TFault(fault), folder);
        QVERIFY2(disk.Problem().isEmpty(), qPrintable(disk.Problem()));
        PutTestFile(folder + "/race.txt", "1\r\n2\r\n3\r\n");
        fx.TypeLine("11");
        FileDialogs::SetNextFileName(folder + "/first.txt");
        QVERIFY(fx.Trigger("Bewaren1"));
        fx.TypeLine("12");
        MessageBoxes::ClearShown();

        disk.Start();
        FileDialogs::SetNextFileName(folder + "/race.txt");
        QVERIFY(fx.Trigger("Bewaren1"));
        disk.Stop();
        QCOMPARE(MessageBoxes::Shown(),
                 QStringList({QString("Fout: race.txt kan niet worden bewaard (%1).").arg(disk.Reason())}));
        QVERIFY(fx.Memo1()->IsModified());
        QCOMPARE(fx.form->windowTitle(), QString("Kalvitor - first.txt"));
        QCOMPARE(fx.Race().FileName(), folder + "/first.txt");
        QCOMPARE(FileBytes(folder + "/race.txt"), QByteArray("1\r\n2\r\n3\r\n"));
        QCOMPARE(disk.Files(), QStringList({"first.txt", "race.txt"}));
        QCOMPARE(JournalIn(fx.form->RecoveryFolder())->PassingText, QString("11\n12\n"));

        // With room again the same save goes through, and only then the journal goes.
        FileDialogs::SetNextFileName(folder + "/race.txt");
        QVERIFY(fx.Trigger("Bewaren1"));
        QCOMPARE(FileBytes(folder + "/race.txt"), QByteArray("11\r\n12\r\n"));
        QVERIFY(!fx.Memo1()->IsModified());
        QCOMPARE(fx.form->windowTitle(), QString("Kalvitor - race.txt"));
        QVERIFY(Journals(fx.form->RecoveryFolder()).isEmpty());
    }

    // The race's folder went away (a pulled stick): saving says so, writes nowhere else, and the race stays unsaved
    // with its journal until it is saved where a folder is.
    void vanishedFolderIsAnErrorAndTheRaceStaysUnsaved() {
        TWindowFixture fx;
        const QString stick = fx.folder.filePath("stick");
        QVERIFY(QDir().mkdir(stick));
        fx.TypeLine("11");
        FileDialogs::SetNextFileName(stick + "/race.txt");
        QVERIFY(fx.Trigger("Bewaren1"));
        fx.TypeLine("12");
        QVERIFY(QDir(stick).removeRecursively());
        MessageBoxes::ClearShown();

        FileDialogs::SetNextFileName(stick + "/race.txt");
        QVERIFY(fx.Trigger("Bewaren1"));
        const QString refused("Fout: race.txt kan niet worden bewaard (map bestaat niet).");
        QCOMPARE(MessageBoxes::Shown(), QStringList({refused + " Kies een andere map.", refused}));
        QVERIFY(fx.Memo1()->IsModified());
        QCOMPARE(fx.form->windowTitle(), QString("Kalvitor - race.txt"));
        QCOMPARE(fx.Race().FileName(), stick + "/race.txt");
        QVERIFY(!QFileInfo::exists(stick));
        QVERIFY(!QFileInfo::exists(QDir::current().filePath("race.txt")));
        QCOMPARE(JournalIn(fx.form->RecoveryFolder())->PassingText, QString("11\n12\n"));

        // Saved elsewhere, the race is saved and the journal goes.
        FileDialogs::SetNextFileName(fx.folder.filePath("race.txt"));
        QVERIFY(fx.Trigger("Bewaren1"));
        QCOMPARE(FileBytes(fx.folder.filePath("race.txt")), QByteArray("11\r\n12\r\n"));
        QVERIFY(!fx.Memo1()->IsModified());
        QVERIFY(Journals(fx.form->RecoveryFolder()).isEmpty());
    }

    void failedSettingsSaveKeepsTheOldFile_data() { AddFaults(); }
    void failedSettingsSaveKeepsTheOldFile() {
        QFETCH(int, fault);
        SKIP_UNLESS_AVAILABLE(TFault(fault));
        TWindowFixture fx;
        const QString folder = fx.folder.filePath("disk");
        TFaultyDisk disk(TFault(fault), folder);
        QVERIFY2(disk.Problem().isEmpty(), qPrintable(disk.Problem()));
        fx.form->SetSettingsPath(folder + "/kalvitor.kvs");
        QVERIFY(fx.Trigger("Bewaarhuidigeinstellingen1"));
        const QByteArray old = FileBytes(fx.form->SettingsPath());
        QCOMPARE(old.size(), 220);
        fx.form->Settings().OwnText = "Avondwedstrijd";
        MessageBoxes::ClearShown();

        disk.Start();
        QVERIFY(fx.Trigger("Bewaarhuidigeinstellingen1"));
        disk.Stop();
        QCOMPARE(MessageBoxes::Shown(), QStringList({QString("Fout: instellingen niet kunnen bewaren!\n%1 (%2)")
                                                         .arg(folder + "/kalvitor.kvs", disk.Reason())}));
        QCOMPARE(FileBytes(fx.form->SettingsPath()), old);
        QCOMPARE(disk.Files(), QStringList({"kalvitor.kvs"}));
    }

    // The journal folder cannot even be made (a file stands in its path): no lock, no journal. The window says so,
    // tries again at every change, and is quiet again once a write succeeds.
    void journalThatCannotBeWrittenWarnsUntilItCan() {
        TWindowFixture fx([](TWindowFixture& f) {
            PutTestFile(f.folder.filePath("plain"), "in the way");
            f.form->SetRecoveryFolder(f.folder.filePath("plain/herstel"));
        });
        QLabel* warning = Warning(fx);
        QVERIFY(warning);
        QVERIFY(!warning->isVisible());
        fx.TypeLine("5");
        QVERIFY(warning->isVisible());
        QCOMPARE(warning->text(),
                 QString("Let op: herstelbestand kan niet worden geschreven (een deel van het pad is geen map)"));
        const QColor red = warning->palette().color(QPalette::WindowText);
        QVERIFY(red.red() >= 150 && red.green() < 60 && red.blue() < 60);
        fx.TypeLine("6");
        QVERIFY(warning->isVisible());

        QVERIFY(QFile::remove(fx.folder.filePath("plain")));
        fx.TypeLine("7");
        QVERIFY(!warning->isVisible());
        QCOMPARE(JournalIn(fx.form->RecoveryFolder())->PassingText, QString("5\n6\n7\n"));
    }

    // The disk fills up in the middle of a race: the last good journal stays, the warning names the reason, and the
    // first change after room is made brings the journal up to date. Changes are appended in place, so the room left
    // in the journal's last block takes a few more lines before a write fails.
    void fullDiskMidRaceKeepsTheLastJournalAndWarns() {
        if (!IsRoot())
            QSKIP("a full disk needs root to mount a small tmpfs");
        QTemporaryDir shared;
        const QString folder = shared.filePath("herstel");
        TFaultyDisk disk(TFault::FullDisk, folder);
        QVERIFY2(disk.Problem().isEmpty(), qPrintable(disk.Problem()));
        TWindowFixture fx([&](TWindowFixture& f) { f.form->SetRecoveryFolder(folder); });
        fx.TypeLine("5");
        QCOMPARE(JournalIn(fx.form->RecoveryFolder())->PassingText, QString("5\n"));
        disk.Start();
        QString typed = "5\n";
        for (int i = 0; i < 1000 && !Warning(fx)->isVisible(); ++i) {
            fx.TypeLine("6");
            typed += "6\n";
        }
        QVERIFY(Warning(fx)->isVisible());
        QCOMPARE(Warning(fx)->text(), QString("Let op: herstelbestand kan niet worden geschreven (schijf vol)"));
        // Everything up to the line before the one that failed.
        QCOMPARE(JournalIn(fx.form->RecoveryFolder())->PassingText, typed.chopped(2));
        QCOMPARE(disk.Files().filter(".kvr").size(), 1); // no temporary file left beside it
        disk.Stop();
        fx.TypeLine("7");
        QVERIFY(!Warning(fx)->isVisible());
        QCOMPARE(JournalIn(fx.form->RecoveryFolder())->PassingText, typed + "7\n");
    }

    // The left-over of a crashed run is offered even where no lock file can be made; it is removed only once this
    // run's journal holds the race.
    void leftoverIsOfferedWhenNoLockCanBeMade() {
        TRecoveryState state{"5\n7\n5\n", {}, 0, 1100, {}};
        QTemporaryDir shared;
        const QString folder = shared.filePath("herstel");
        // Root passes permissions, so root gets a full disk; anyone else a folder without write permission.
        std::optional<TFaultyDisk> disk;
        if (IsRoot()) {
            disk.emplace(TFault::FullDisk, folder);
            QVERIFY2(disk->Problem().isEmpty(), qPrintable(disk->Problem()));
        }
        {
            TRecoveryJournal crashed(folder);
            QVERIFY(crashed.Write(state));
        }
        if (disk)
            disk->Start();
        else
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        TWindowFixture fx([&](TWindowFixture& f) {
            f.form->SetRecoveryFolder(folder);
            MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        });
        QTRY_COMPARE(fx.Memo1()->toPlainText(), state.PassingText);
        QVERIFY(Warning(fx)->isVisible());
        QCOMPARE(Journals(folder), QStringList({"recovery-1.kvr"}));

        if (disk)
            disk->Stop();
        else
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        fx.TypeLine("7");
        QVERIFY(!Warning(fx)->isVisible());
        QCOMPARE(Journals(folder), QStringList({"recovery-2.kvr"}));
        QCOMPARE(JournalIn(folder)->PassingText, QString("5\n7\n5\n7\n"));
        fx.Memo1()->SetModified(false);
    }

    // Each confirmed line is one journal write, and nothing follows it. A write, whole (a temporary file of its own
    // name, renamed) or appended to the journal in place, ends with closing the file it wrote, so none can hide
    // behind another.
    void oneJournalWritePerConfirmedLine() {
        TWindowFixture fx;
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(fx.form->RecoveryFolder()).constData(), IN_CLOSE_WRITE) >=
                0);
        const auto writes = [watch] {
            int count = 0;
            alignas(inotify_event) char buffer[4096];
            for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
                for (char* p = buffer; p < buffer + n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(p);
                    if (event->len > 0 && QByteArray(event->name).startsWith("recovery-1.kvr"))
                        ++count;
                    p += sizeof(inotify_event) + event->len;
                }
            }
            return count;
        };
        fx.TypeLine("23");
        QCOMPARE(writes(), 1);
        fx.TypeLine("41");
        QCOMPARE(writes(), 1);
        QTest::qWait(1300); // longer than the delay of the journal after other edits
        QCOMPARE(writes(), 0);
        ::close(watch);
        QCOMPARE(JournalIn(fx.form->RecoveryFolder())->PassingText, QString("23\n41\n"));
        fx.Memo1()->SetModified(false);
    }

    // Past a file-size limit a write fails with EFBIG instead of ending the program: the window says so, keeps every
    // confirmed passing, and the journal catches up once the limit is lifted. The test leaves SIGXFSZ as it finds it:
    // ignoring it is the program's own work.
    void aFileSizeLimitIsReportedAndLosesNothing() {
        std::signal(SIGXFSZ, SIG_DFL); // as a shell starts a program; the window must change it itself
        TWindowFixture fx;
        fx.TypeLine("1");
        const QString journal = QDir(fx.form->RecoveryFolder()).filePath(Journals(fx.form->RecoveryFolder()).first());
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        // Room for a few appended lines, not for the whole race written again.
        limit.rlim_cur = static_cast<rlim_t>(QFileInfo(journal).size() + 100);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        QStringList typed{"1"};
        for (int i = 2; i <= 40; ++i) {
            typed << QString::number(i);
            fx.TypeLine(typed.last());
        }
        const bool warned = Warning(fx)->isVisible();
        const QString text = Warning(fx)->text();
        const qint64 size = QFileInfo(journal).size();
        ::setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(warned);
        QCOMPARE(text, QString("Let op: herstelbestand kan niet worden geschreven (bestand te groot)"));
        QVERIFY(size <= static_cast<qint64>(limit.rlim_cur));
        QCOMPARE(fx.Memo1()->toPlainText(), typed.join('\n') + '\n');
        fx.TypeLine("41");
        typed << "41";
        QVERIFY(!Warning(fx)->isVisible());
        QCOMPARE(JournalIn(fx.form->RecoveryFolder())->PassingText, typed.join('\n') + '\n');
        QCOMPARE(Journals(fx.form->RecoveryFolder()).size(), 1);
        fx.Memo1()->SetModified(false);
    }

    // Opened and saved again, a race file comes back byte for byte, whatever bytes its lines hold.
    void savedRaceMatchesTheOpenedFileByteForByte() {
        TWindowFixture fx;
        QByteArray bytes;
        for (int b = 0; b < 256; ++b) {
            if (b != '\r' && b != '\n')
                bytes += char(b);
            if (b % 16 == 15)
                bytes += "\r\n";
        }
        PutTestFile(fx.folder.filePath("alles.txt"), bytes);
        FileDialogs::SetNextFileName(fx.folder.filePath("alles.txt"));
        // Control bytes make it look like no passing list; the operator opens it all the same.
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        QVERIFY(fx.Trigger("Openen1"));
        FileDialogs::SetNextFileName(fx.folder.filePath("kopie.txt"));
        QVERIFY(fx.Trigger("Bewaren1"));
        QCOMPARE(FileBytes(fx.folder.filePath("kopie.txt")), bytes);
    }

    // A non-breaking space typed in a line stays one in the journal and in the saved file.
    void typedTextReachesJournalAndFileUnchanged() {
        TWindowFixture fx;
        fx.TypeLine(QString("12") + QChar(0xA0) + "b");
        QCOMPARE(JournalIn(fx.form->RecoveryFolder())->PassingText, QString("12") + QChar(0xA0) + "b\n");
        FileDialogs::SetNextFileName(fx.folder.filePath("race.txt"));
        QVERIFY(fx.Trigger("Bewaren1"));
        QCOMPARE(FileBytes(fx.folder.filePath("race.txt")), QByteArray("12\xA0"
                                                                       "b\r\n"));
    }

    // A time file that could not be read is moved aside by the next save, and the operator is told where.
    void unreadableTimeFileIsSetAsideBySaving() {
        TWindowFixture fx;
        const QString path = fx.folder.filePath("race.txt");
        PutTestFile(path, "12\r\n7\r\n");
        PutTestFile(fx.folder.filePath("race.tmn"), "12\r\n7\r\n");
        PutTestFile(fx.folder.filePath("race.tim"), "kapot"); // ends inside its 12-byte head
        FileDialogs::SetNextFileName(path);
        QVERIFY(fx.Trigger("Openen1"));
        QVERIFY(MessageBoxes::Shown().last().startsWith("De doorkomsttijden (race.tim) konden niet worden gelezen"));
        MessageBoxes::ClearShown();
        FileDialogs::SetNextFileName(path);
        QVERIFY(fx.Trigger("Bewaren1"));
        QCOMPARE(MessageBoxes::Shown(),
                 QStringList({"Het onleesbare bestand race.tim is bewaard als race-onleesbaar.tim."}));
        QCOMPARE(FileBytes(fx.folder.filePath("race-onleesbaar.tim")), QByteArray("kapot"));
        QCOMPARE(FileBytes(fx.folder.filePath("race.tim")).size(), 12 + 2 * 20);
        // Set aside once: the next save simply replaces the new file.
        MessageBoxes::ClearShown();
        FileDialogs::SetNextFileName(path);
        QVERIFY(fx.Trigger("Bewaren1"));
        QVERIFY(MessageBoxes::Shown().isEmpty());
        QCOMPARE(QDir(fx.folder.path()).entryList({"race*"}, QDir::Files, QDir::Name),
                 QStringList({"race-onleesbaar.tim", "race.tim", "race.tmn", "race.txt"}));
    }

    // A settings file from elsewhere cannot make the chart unreadable: its font size is applied within 6 to 72
    // points, while the record keeps what it read.
    void screenFontSizeFromTheFileIsAppliedWithinReason_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("applied");
        QTest::newRow("1 point") << 1 << 6;
        QTest::newRow("negative") << -30 << 6;
        QTest::newRow("huge") << 5000 << 72;
        QTest::newRow("ordinary") << 14 << 14;
    }
    void screenFontSizeFromTheFileIsAppliedWithinReason() {
        QFETCH(int, stored);
        QFETCH(int, applied);
        TWindowFixture fx([stored](TWindowFixture& f) {
            TSettingsRec rec = f.form->Settings();
            rec.ScreenFontName = "DejaVu Sans";
            rec.ScreenFontSize = stored;
            PutTestFile(f.form->SettingsPath(), SettingsToBytes(rec));
        });
        QCOMPARE(fx.StringGrid1()->font().pointSize(), applied);
        QCOMPARE(fx.Memo1()->font().pointSize(), applied);
        QCOMPARE(fx.form->Settings().ScreenFontSize, stored);
    }
};

QTEST_MAIN(DurableWindowTest)
#include "test_durablewindow.moc"
