/*
 * Checks that each file writer either writes completely or, under an injected fault (file size
 * limit, full disk, read-only folder), fails with the system's reason text and leaves the folder's
 * files exactly as they were. RunWriter runs PrepareFolder, the writer case and Undo in that order
 * inside RunInChild. The case calls the Inject hook once its old files exist and the Done hook
 * with its outcome, and the hooks fill a QVariantMap that RunWriter turns back into a TReport.
 * Further tests cover WriteFileDurably on permissions, links and impossible paths, MakeFolder, the
 * Dutch error texts, and how TRecoveryJournal retries, offers leftovers and clears stray temporary
 * files.
 */
#include "files/DurableWrite.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "FailureInjection.h"
#include "files/RaceFiles.h"
#include "files/Recovery.h"
#include "files/Settings.h"

#ifdef Q_OS_LINUX
using namespace FailureInjection;

namespace {
// The old content every case starts from. It ends in "\r\n", so comparing bytes also covers the
// line ending.
const QByteArray kOld = "old bytes\r\n";

// Gives the marker text instead of empty bytes when the file cannot be opened, so a missing file
// never equals an expected empty content.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// True only when the file opened and every byte went out; a short write counts as failure. The
// writer cases ignore this result and rely on setup succeeding.
bool PutFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Lets race-file outcomes go through the same Done hook as TFileWrite results. The system error
// slot is 0 and Reason is the outcome's Message.
TFileWrite FromOutcome(const TFileOutcome& outcome) {
    return {outcome.Ok(), 0, outcome.Message};
}

// Builds a one-entry journal state in which only the passing text varies, so a test can tell from
// the decoded file which write is on disk.
TRecoveryState JournalState(const QString& passingText) {
    TRecoveryState state;
    state.PassingText = passingText;
    state.TimeList = {{QStringLiteral("7"), TDataRec{45000.5, 0, 0, 1}}};
    state.RaceStart = 45000.25;
    state.CircuitLength = 1200;
    return state;
}

// Shared by both race cases, so in the first of them the second write differs from the first only
// in its passing text.
const TTimeList kTwoEntries = {{"12", TDataRec{45123.25, 0, 0, 1}}, {"7", TDataRec{45123.26, 0, 1, 1}}};

// What a writer case is given: `Inject` makes every later write in the folder fail, `Done` records the folder as
// the write left it (while the writer's objects still live) and passes its outcome on.
struct TSteps {
    std::function<void()> Inject;
    std::function<TFileWrite(const TFileWrite&)> Done;
};

// A writer with its old files: `Run` makes them, injects the fault, writes, and reports through Done.
struct TWriterCase {
    // Used as the SCOPED_TRACE label, so a failure names the writer case.
    const char* Name;
    std::function<TFileWrite(const QString& folder, const TSteps& steps)> Run;
};

// Most cases make their old files before calling Inject, so the fault hits only the write under
// test. The "new file" and "cannot claim a slot" cases inject first: Before is the folder without
// any of their files, and a failure must add none.
const TWriterCase kWriters[] = {
    {"durable write over an old file, small enough for any buffer",
     [](const QString& folder, const TSteps& steps) {
         PutFile(folder + "/target", kOld);
         steps.Inject();
         return steps.Done(WriteFileDurably(folder + "/target", "new bytes"));
     }},
    {"durable write of a large file",
     [](const QString& folder, const TSteps& steps) {
         PutFile(folder + "/target", kOld);
         steps.Inject();
         // 1 << 20 is 1,048,576 bytes of 'n', against nine bytes for "new bytes" in the case
         // above.
         return steps.Done(WriteFileDurably(folder + "/target", QByteArray(1 << 20, 'n')));
     }},
    {"durable write of a new file",
     [](const QString& folder, const TSteps& steps) {
         steps.Inject();
         return steps.Done(WriteFileDurably(folder + "/target", "new bytes"));
     }},
    {"race over a race with times",
     [](const QString& folder, const TSteps& steps) {
         WriteRaceFile(folder + "/race.txt", "12\n7\n", kTwoEntries, 45123.2, 1100);
         steps.Inject();
         const TRaceWrite written = WriteRaceFile(folder + "/race.txt", "12\n7\n12\n7\n", kTwoEntries, 45123.2, 1100);
         // Only the passing file's outcome is reported; the other parts of TRaceWrite are not
         // checked.
         return steps.Done(FromOutcome(written.PassingFile));
     }},
    {"race without times over a race with times",
     [](const QString& folder, const TSteps& steps) {
         WriteRaceFile(folder + "/race.txt", "12\n7\n", kTwoEntries, 45123.2, 1100);
         steps.Inject();
         // The second write has an empty time list and a race start of 0 over an old race that has
         // times.
         return steps.Done(FromOutcome(WriteRaceFile(folder + "/race.txt", "5\n6\n", {}, 0, 1100).PassingFile));
     }},
    {"settings file",
     [](const QString& folder, const TSteps& steps) {
         TSettingsRec old = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
         SaveSettingsFile(folder + "/kalvitor.kvs", old);
         TSettingsRec changed = old;
         // Two fields change, so the saved file differs from the old one, which WriterWithoutFault
         // requires through EXPECT_NE.
         changed.ScreenFontSize = 14;
         changed.OwnText = QStringLiteral("Avondwedstrijd");
         steps.Inject();
         return steps.Done(SaveSettingsFile(folder + "/kalvitor.kvs", changed));
     }},
    {"journal rewrite",
     [](const QString& folder, const TSteps& steps) {
         // The journal is built and written while the folder is still writable, so it holds its
         // slot before the fault and only the rewrite meets it.
         TRecoveryJournal journal(folder);
         journal.Write(JournalState("7\n"));
         steps.Inject();
         return steps.Done(journal.Write(JournalState("7\n7\n7\n")));
     }},
    {"journal that cannot claim a slot",
     [](const QString& folder, const TSteps& steps) {
         steps.Inject();
         // Built after the fault is in place, so the journal cannot claim a slot and its Write
         // must fail without creating anything.
         TRecoveryJournal journal(folder);
         return steps.Done(journal.Write(JournalState("7\n")));
     }},
};

// A non-empty Problem means preparing or injecting the fault went wrong, and the writer's own
// results are then not meaningful.
struct TReport {
    bool Ok = false;
    QString Reason;
    TFiles Before;
    TFiles After;
    QString Problem;
};

// Rebuilds the report from map keys. A key that was never set, as after an early return with only
// "Problem", reads back as false or empty.
TReport RunWriter(TFault fault, const QString& folder, const TWriterCase& writer) {
    const QVariantMap map = RunInChild([&] {
        QVariantMap report;
        // On a failed preparation the writer never runs and the map holds only "Problem".
        if (const QString problem = PrepareFolder(fault, folder); !problem.isEmpty())
            return QVariantMap{{"Problem", problem}};
        const TSteps steps{[&] {
                               // Before is recorded ahead of the injection, so it shows the folder
                               // the writer found.
                               report["Before"] = FilesVariant(FilesIn(folder));
                               if (const QString problem = Inject(fault, folder); !problem.isEmpty())
                                   report["Problem"] = problem;
                           },
                           [&](const TFileWrite& written) {
                               report["Ok"] = written.Ok;
                               report["Reason"] = written.Reason;
                               report["After"] = FilesVariant(FilesIn(folder));
                               return written;
                           }};
        writer.Run(folder, steps);
        // Runs whether or not Inject reported a problem, because nothing returns early after the
        // writer.
        Undo(fault, folder);
        return report;
    });
    return {map.value("Ok").toBool(), map.value("Reason").toString(), FilesFromVariant(map.value("Before")),
            FilesFromVariant(map.value("After")), map.value("Problem").toString()};
}

// Joins the names in a TFiles for failure messages.
std::string Names(const TFiles& files) {
    return files.keys().join(", ").toStdString();
}

class WriterUnderFault : public ::testing::TestWithParam<TFault> {};
} // namespace

// Every writer, on every fault: the old files stay byte for byte, nothing is left beside them, and the failure
// comes back with the system's reason.
TEST_P(WriterUnderFault, KeepsTheOldFilesAndSaysWhy) {
    const TFault fault = GetParam();
    // A fault this system cannot produce skips the whole parameter with the reason Unavailable
    // gives.
    if (const QString why = Unavailable(fault); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    for (const TWriterCase& writer : kWriters) {
        SCOPED_TRACE(writer.Name);
        // A fresh folder per writer, so no case sees another's files.
        QTemporaryDir dir;
        const TReport report = RunWriter(fault, dir.path(), writer);
        // An ASSERT inside the loop ends the whole test, so the later writers do not run for this
        // fault.
        ASSERT_TRUE(report.Problem.isEmpty()) << report.Problem.toStdString();
        EXPECT_FALSE(report.Ok);
        // The reason must be the text of the errno that ExpectedError gives for this fault.
        EXPECT_EQ(report.Reason, SystemErrorText(ExpectedError(fault)));
        EXPECT_EQ(report.After, report.Before)
            << "before: " << Names(report.Before) << "; after: " << Names(report.After);
    }
}

// The name generator gives each instance a readable suffix; its default branch names every value
// other than the first two "ReadOnly".
INSTANTIATE_TEST_SUITE_P(Faults, WriterUnderFault,
                         ::testing::Values(TFault::FileSizeLimit, TFault::FullDisk, TFault::ReadOnly),
                         [](const auto& info) {
                             switch (info.param) {
                             case TFault::FileSizeLimit:
                                 return std::string("FileSizeLimit");
                             case TFault::FullDisk:
                                 return std::string("FullDisk");
                             default:
                                 return std::string("ReadOnly");
                             }
                         });

// The same writers without a fault do write: what the faults stop is a real write.
TEST(WriterWithoutFault, WritesAndLeavesNoTemporaryFile) {
    for (const TWriterCase& writer : kWriters) {
        SCOPED_TRACE(writer.Name);
        QTemporaryDir dir;
        const TReport report = RunWriter(TFault::None, dir.path(), writer);
        ASSERT_TRUE(report.Problem.isEmpty()) << report.Problem.toStdString();
        EXPECT_TRUE(report.Ok) << report.Reason.toStdString();
        // Each case must change the folder, showing that what the faults stop is a real write.
        EXPECT_NE(report.After, report.Before);
        // Rejects names with ".kvr." inside, names starting "target." and the probe prefix. For
        // example "recovery-1.kvr" passes, while "recovery-1.kvr.Ab3xYz" would fail.
        for (const QString& name : report.After.keys())
            EXPECT_FALSE(name.contains(".kvr.") || name.startsWith("target.") || name.startsWith(".kalvitor-probe"))
                << name.toStdString();
    }
}

TEST(WriteFileDurably, ReplacesTheBytesAndKeepsThePermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("race.txt");
    ASSERT_TRUE(PutFile(path, kOld));
    // Octal 0640: read and write for the owner, read for the group, nothing for others.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(WriteFileDurably(path, "new"));
    EXPECT_EQ(FileBytes(path), "new");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The 0777 mask drops the file type bits, so only the permission bits are compared; they must
    // survive the replace.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Listing hidden files too means no temporary file of any name may remain beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"race.txt"}));
}

TEST(WriteFileDurably, WritesThroughALinkAndKeepsTheLink) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    ASSERT_TRUE(PutFile(dir.filePath("real/race.txt"), kOld));
    ASSERT_TRUE(QFile::link(dir.filePath("real/race.txt"), dir.filePath("link.txt")));
    ASSERT_TRUE(WriteFileDurably(dir.filePath("link.txt"), "new"));
    // The path must still be a link afterwards, while the bytes land in the file it points at.
    EXPECT_TRUE(QFileInfo(dir.filePath("link.txt")).isSymLink());
    EXPECT_EQ(FileBytes(dir.filePath("real/race.txt")), "new");
}

// Each path fails with its own errno: the folder itself EISDIR, a name under a plain file ENOTDIR,
// a name under a missing folder ENOENT, and an empty path ENOENT. Afterwards the plain file is
// unchanged and nothing new lies in either folder.
TEST(WriteFileDurably, PathsThatCannotHoldAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_TRUE(PutFile(dir.filePath("plain"), kOld));
    const struct {
        QString path;
        int error;
    } cases[] = {{dir.filePath("folder"), EISDIR},
                 {dir.filePath("plain/race.txt"), ENOTDIR},
                 {dir.filePath("missing/race.txt"), ENOENT},
                 {QString(), ENOENT}};
    for (const auto& c : cases) {
        const TFileWrite written = WriteFileDurably(c.path, "new");
        EXPECT_FALSE(written.Ok) << c.path.toStdString();
        EXPECT_EQ(written.SystemError, c.error) << c.path.toStdString();
        EXPECT_EQ(written.Reason, SystemErrorText(c.error));
    }
    EXPECT_EQ(FileBytes(dir.filePath("plain")), kOld);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"plain"}));
    EXPECT_TRUE(QDir(dir.filePath("folder")).isEmpty());
}

TEST(MakeFolder, MakesParentsAndSaysWhyNot) {
    QTemporaryDir dir;
    EXPECT_TRUE(MakeFolder(dir.filePath("a/b/c")));
    EXPECT_TRUE(QFileInfo(dir.filePath("a/b/c")).isDir());
    EXPECT_TRUE(MakeFolder(dir.filePath("a/b/c"))); // already there
    ASSERT_TRUE(PutFile(dir.filePath("plain"), kOld));
    // A plain file in the way of a parent gives ENOTDIR.
    const TFileWrite blocked = MakeFolder(dir.filePath("plain/sub"));
    EXPECT_FALSE(blocked.Ok);
    EXPECT_EQ(blocked.SystemError, ENOTDIR);
}

TEST(SystemErrorText, TheCommonFailuresInDutch) {
    // Four errno values map to fixed Dutch texts; any other, here ENXIO, must still give some
    // non-empty text.
    EXPECT_EQ(SystemErrorText(ENOSPC), "schijf vol");
    EXPECT_EQ(SystemErrorText(EACCES), "geen toegang");
    EXPECT_EQ(SystemErrorText(EROFS), "schijf is alleen-lezen");
    EXPECT_EQ(SystemErrorText(EFBIG), "bestand te groot");
    EXPECT_FALSE(SystemErrorText(ENXIO).isEmpty());
}

// ---- The journal on a folder that cannot be written ----

// A folder that was unusable is used as soon as it can be: every write tries again.
TEST(RecoveryJournalRetry, ClaimsItsSlotOnceTheFolderCanBeMade) {
    QTemporaryDir dir;
    ASSERT_TRUE(PutFile(dir.filePath("plain"), "in the way"));
    // "plain" is a file, so the folder "plain/herstel" cannot be made and the journal starts
    // without a slot.
    TRecoveryJournal journal(dir.filePath("plain/herstel"));
    EXPECT_FALSE(journal.HasSlot());
    const TFileWrite failed = journal.Write(JournalState("7\n"));
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(failed.Reason, SystemErrorText(ENOTDIR));
    ASSERT_TRUE(QFile::remove(dir.filePath("plain")));
    // After the blocking file is gone the next Write makes the folder, claims the slot and stores
    // this write's text, not the failed one's.
    ASSERT_TRUE(journal.Write(JournalState("7\n8\n")));
    EXPECT_TRUE(journal.HasSlot());
    EXPECT_EQ(DecodeRecoveryState(FileBytes(journal.FilePath()))->PassingText, "7\n8\n");
}

// A run that died left its journal; the folder then filled up or went read-only, so no lock file can be made.
// The race is offered all the same.
TEST(RecoveryJournalRetry, ALeftoverIsOfferedWhenNoLockCanBeMade) {
    // FileSizeLimit is left out here. An unavailable fault is passed over with continue rather
    // than a skip, so the other fault still runs.
    for (const TFault fault : {TFault::FullDisk, TFault::ReadOnly}) {
        SCOPED_TRACE(FaultName(fault));
        if (!Unavailable(fault).isEmpty())
            continue;
        QTemporaryDir dir;
        const QString folder = dir.path();
        const QVariantMap report = RunInChild([&] {
            if (const QString problem = PrepareFolder(fault, folder); !problem.isEmpty())
                return QVariantMap{{"Problem", problem}};
            {
                TRecoveryJournal crashed(folder);
                crashed.Write(JournalState("5\n6\n"));
            } // ended without Remove(): a leftover
            QVariantMap result;
            // The fault comes after the leftover exists, so FindOrphans must work on a folder
            // where no lock file can be made.
            if (const QString problem = Inject(fault, folder); !problem.isEmpty())
                result["Problem"] = problem;
            const std::vector<TRecoveryCandidate> orphans =
                TRecoveryJournal::FindOrphans(folder, DateTimeFromQDateTime(QDateTime::currentDateTime()));
            result["Count"] = int(orphans.size());
            result["Text"] = orphans.empty() ? QString() : orphans[0].State.PassingText;
            // True only when an orphan came with a Lock; here none can be made, so it must be
            // false.
            result["Locked"] = !orphans.empty() && orphans[0].Lock != nullptr;
            Undo(fault, folder);
            return result;
        });
        ASSERT_TRUE(report.value("Problem").toString().isEmpty()) << report.value("Problem").toString().toStdString();
        EXPECT_EQ(report.value("Count").toInt(), 1);
        EXPECT_EQ(report.value("Text").toString(), "5\n6\n");
        EXPECT_FALSE(report.value("Locked").toBool());
    }
}

// A run killed in the middle of a write leaves its temporary file; the next start clears it, but never one that a
// live run is writing.
TEST(RecoveryJournalRetry, StrayTemporaryFilesGoAtTheNextStart) {
    QTemporaryDir dir;
    // This journal stays alive through the test, so slot 1 belongs to a live run.
    TRecoveryJournal live(dir.path()); // slot 1, alive
    ASSERT_TRUE(live.Write(JournalState("1\n")));
    // Temporary names of the form recovery-N.kvr.<suffix> for slots 1, 2 and 3.
    for (const char* name : {"recovery-1.kvr.Ab3xYz", "recovery-2.kvr.Qw9RtU", "recovery-3.kvr.k0k0k0"})
        ASSERT_TRUE(PutFile(dir.filePath(name), "half a journal"));
    // Names that do not have that exact form: a ".bak" suffix, another stem, and an extra ".old"
    // part. They must be left alone.
    for (const char* name : {"recovery-2.kvr.bak", "notes.kvr.Ab3xYz", "recovery-2.kvr.Ab3xYz.old"})
        ASSERT_TRUE(PutFile(dir.filePath(name), "someone else's"));
    // The live slot is no orphan and the stray files are no journals, so nothing is offered.
    EXPECT_TRUE(TRecoveryJournal::FindOrphans(dir.path(), 45000).empty());
    // The temporaries of slots 2 and 3 are gone, while slot 1's is kept because its run is alive.
    // The live journal's .kvr and .lock remain, and the three foreign names are untouched.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"notes.kvr.Ab3xYz", "recovery-1.kvr", "recovery-1.kvr.Ab3xYz", "recovery-1.lock",
                           "recovery-2.kvr.Ab3xYz.old", "recovery-2.kvr.bak"}));
}
#endif
