// Shapes another user can plant in a shared race folder, through every reader of the core and the durable write:
// nothing blocks, nothing is read from anything but a regular file, and no write lands on a file the user did not
// choose.

#include "day/DayFile.h"
#include "files/DurableWrite.h"
#include "files/EntryListFile.h"
#include "files/FileRead.h"
#include "files/PassingFileLook.h"
#include "files/RaceFiles.h"
#include "files/RaceStatusFile.h"
#include "files/Recovery.h"
#include "files/Settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "TestFiles.h"
#include "Watchdog.h"

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The four kinds of non-regular entry the tests plant; every shape loop walks all four, in this
// order.
enum class TShape { Fifo, Device, Folder, Socket };

// Gives the label for SCOPED_TRACE and for the watchdog, such as "race file as a FIFO"; the "?"
// after the switch is reached only by a value outside the four enumerators.
const char* ShapeName(TShape shape) {
    switch (shape) {
    case TShape::Fifo:
        return "FIFO";
    case TShape::Device:
        return "device";
    case TShape::Folder:
        return "folder";
    case TShape::Socket:
        return "socket";
    }
    return "?";
}

// Puts something that is not a regular file at `path`.
bool Plant(TShape shape, const QString& path) {
    // QFile::encodeName turns the path into the local 8-bit bytes that the POSIX calls below take.
    const QByteArray name = QFile::encodeName(path);
    switch (shape) {
    case TShape::Fifo:
        // Opening a FIFO for reading blocks until some process opens it for writing, and none ever
        // does here, so a reader that opens it without looking first would hang.
        return ::mkfifo(name.constData(), 0666) == 0;
    case TShape::Device:
        // A character device that never ends: read whole it would fill the memory.
        return ::symlink("/dev/zero", name.constData()) == 0;
    case TShape::Folder:
        // mkdir fails, and Plant with it, when something already stands at the path.
        return QDir().mkdir(path);
    case TShape::Socket: {
        // The socket is only a means to create the socket node: bind makes the entry in the
        // folder, and that entry stays after close.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zeroed address keeps the byte after the copied name at zero, so the name must leave
        // room for it; a temporary path too long for sun_path makes Plant return false and the
        // calling ASSERT stop the test.
        if (fd < 0 || name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
            return false;
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        // sizeof address passes the whole structure as the address length.
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    }
    return false;
}

// What a reader answers for a file: whether it was refused, and the words it gave.
struct TAnswer {
    // Each case sets Refused from its own condition, which may also require that the reader left
    // its output untouched.
    bool Refused = false;
    // Why must hold one of the two refusal phrases the test checks; cases whose reader gives back
    // no text supply the phrase themselves.
    QString Why;
};

// One reader under test: planted is a name inside the temporary folder, and an empty setUp is
// skipped.
struct TReaderCase {
    const char* what;
    QString planted;                                  // the file that gets the shape
    std::function<void(const QString& folder)> setUp; // the regular files beside it
    std::function<TAnswer(const QString& folder)> read;
};

// A two-line passing list, so that a companion case reaches its companion through a race file that
// reads.
void PutRace(const QString& folder) {
    PutFile(folder + "/race.txt", "7\r\n8\r\n");
}

// With race.tmn in place as well, the .tim case can expect the race to read Ok apart from its
// .tim.
void PutRaceWithNames(const QString& folder) {
    PutRace(folder);
    PutFile(folder + "/race.tmn", "7\r\n");
}

std::vector<TReaderCase> ReaderCases() {
    return {
        {"race file",
         "race.txt",
         {},
         [](const QString& f) {
             const TRaceRead race = ReadRaceFile(f + "/race.txt");
             // Refused means the passing file itself was not read.
             return TAnswer{!race.PassingFile.Ok(), race.PassingFile.Message};
         }},
        {".tmn companion", "race.tmn", PutRace,
         [](const QString& f) {
             const TRaceRead race = ReadRaceFile(f + "/race.txt");
             // The race file must still read; only the planted .tmn may be refused.
             return TAnswer{race.PassingFile.Ok() && !race.TimeNamesFile.Ok(), race.TimeNamesFile.Message};
         }},
        {".tim companion", "race.tim", PutRaceWithNames,
         [](const QString& f) {
             const TRaceRead race = ReadRaceFile(f + "/race.txt");
             // The whole race must still read, the .tim alone be refused, and the first time entry
             // carry no Record from it.
             return TAnswer{race.Ok() && !race.TimeRecordsFile.Ok() && !race.TimeList.front().Record,
                            race.TimeRecordsFile.Message};
         }},
        {"entry list",
         "race.deelnemers.csv",
         {},
         [](const QString& f) {
             const TEntryListImport read = ReadEntryListFile(f + "/race.deelnemers.csv");
             // No list at all counts as refused.
             return TAnswer{!read.List.has_value(), read.Error};
         }},
        {"settings file",
         "kalvitor.kvs",
         {},
         [](const QString& f) {
             TSettingsRec settings;
             // 77 is a marker: refusal also needs the record left as it was, because
             // LoadSettingsFile answers with a bool only, so the phrase is supplied here.
             settings.MinLapPercent = 77;
             const bool loaded = LoadSettingsFile(f + "/kalvitor.kvs", settings);
             return TAnswer{!loaded && settings.MinLapPercent == 77, QStringLiteral("geen gewoon bestand")};
         }},
        {"other operator's list",
         "ander.txt",
         {},
         [](const QString& f) {
             const TTextFileRead other = ReadPassingFile(f + "/ander.txt");
             // Refused only if the outcome failed and no text came back.
             return TAnswer{!other.Outcome.Ok() && other.Text.isEmpty(), other.Outcome.Message};
         }},
        {"status file", "race.status.csv", PutRace,
         [](const QString& f) {
             // The status file path is derived from the race path, and PutRace has put race.txt
             // there first.
             const TRaceStatusRead read = ReadRaceStatusFile(RaceStatusFileName(f + "/race.txt"));
             return TAnswer{!read.Status.has_value(), read.Error};
         }},
        {"day file",
         "dag.kvd",
         {},
         [](const QString& f) {
             const TDayRead read = ReadDayFile(f + "/dag.kvd");
             // No day record counts as refused.
             return TAnswer{!read.Day.has_value(), read.Error};
         }},
        {"look before opening",
         "race.txt",
         {},
         [](const QString& f) {
             // Nothing to look at is no reason to ask; the open that follows reports the file.
             const bool looks = FileLooksLikePassingList(f + "/race.txt");
             const TRaceRead race = ReadRaceFile(f + "/race.txt");
             // The case needs the look to let the file through and the open after it to refuse it.
             return TAnswer{looks && !race.PassingFile.Ok(), race.PassingFile.Message};
         }},
        {"recovery journal",
         "recovery-1.kvr",
         {},
         [](const QString& f) {
             // The planted journal must yield no recovery candidate; FindOrphans gives back no
             // text, so the phrase is supplied.
             const std::vector<TRecoveryCandidate> found = TRecoveryJournal::FindOrphans(f, 45000.5);
             return TAnswer{found.empty(), QStringLiteral("geen gewoon bestand")};
         }},
    };
}

// Runs every reader case against every shape, each pair in a fresh temporary folder so that no
// planted entry carries over.
TEST(HostileFiles, EveryReaderRefusesWhatIsNoRegularFileAtOnce) {
    for (const TReaderCase& c : ReaderCases())
        for (const TShape shape : {TShape::Fifo, TShape::Device, TShape::Folder, TShape::Socket}) {
            const std::string what = std::string(c.what) + " as a " + ShapeName(shape);
            SCOPED_TRACE(what);
            QTemporaryDir folder;
            ASSERT_TRUE(folder.isValid());
            if (c.setUp)
                c.setUp(folder.path());
            // ASSERT returns from the whole test, so a shape that cannot be planted stops all
            // remaining pairs, not just this one.
            ASSERT_TRUE(Plant(shape, folder.filePath(c.planted)));
            TAnswer answer;
            {
                // The watchdog, named for the pair, spans the read alone, so setup and planting
                // are not timed; a reader that waits on the FIFO or keeps reading the device stays
                // inside it past 20 seconds.
                const TWatchdog watchdog(what, std::chrono::seconds(20));
                answer = c.read(folder.path());
            }
            EXPECT_TRUE(answer.Refused);
            // Either phrase is accepted, so a reader may word the folder shape differently; the
            // message is printed on failure.
            EXPECT_TRUE(answer.Why.contains(QStringLiteral("geen gewoon bestand")) ||
                        answer.Why.contains(QStringLiteral("geen bestand maar een map")))
                << answer.Why.toStdString();
        }
}

// ---- Writing ----

constexpr uid_t kOtherUser = 65534; // "nobody"

// The victim sits in the root, outside the shared folder, so a write that follows a planted link
// lands on a file the writer never named.
struct TSharedFolder {
    QTemporaryDir root;
    QString shared; // world-writable and sticky, as /tmp or a shared race folder
    QString victim; // a file of someone else's choosing

    TSharedFolder() {
        shared = root.filePath("wedstrijden");
        victim = root.filePath("slachtoffer.txt");
        // Mode 01777 gives read, write and search to all, plus the sticky bit; the chmod result is
        // not checked.
        QDir().mkdir(shared);
        ::chmod(QFile::encodeName(shared).constData(), 01777);
        // The victim's bytes are compared afterwards to tell whether any write reached it.
        PutFile(victim, "precious\n");
    }

    // A link at `name` in the shared folder, leading to the victim, owned by `owner`.
    bool PlantLink(const QString& name, uid_t owner) const {
        const QByteArray link = QFile::encodeName(shared + u'/' + name);
        // lchown changes the owner of the link itself, not of the victim it points to.
        return ::symlink(QFile::encodeName(victim).constData(), link.constData()) == 0 &&
               ::lchown(link.constData(), owner, owner) == 0;
    }
};

// Checks each combination of link owner and folder owner against whether the race write follows
// the link.
TEST(HostileFiles, NoWriteThroughALinkAnotherUserPlanted) {
    // Handing a link or a folder to another uid needs root, so the test skips otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    // The three cases follow the kernel's protected-symlinks rule: in a sticky world-writable
    // folder a link is followed only when its owner is the writer or the folder's owner.
    const struct {
        const char* what;
        uid_t linkOwner;
        uid_t folderOwner;
        bool followed;
    } cases[] = {
        {"another user's link in a shared folder", kOtherUser, 0, false},
        {"the user's own link", 0, 0, true},
        {"a link of the folder's owner", kOtherUser, kOtherUser, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSharedFolder fx;
        // The folder's owner is set per case, before the link is planted.
        ASSERT_EQ(::chown(QFile::encodeName(fx.shared).constData(), c.folderOwner, c.folderOwner), 0);
        ASSERT_TRUE(fx.PlantLink("race.txt", c.linkOwner));
        const QString race = fx.shared + "/race.txt";
        // Writes the passing list with an empty time list.
        const TRaceWrite written = WriteRaceFile(race, "7\n", {}, 0, 0);
        EXPECT_EQ(written.PassingFile.Ok(), c.followed) << written.PassingFile.Message.toStdString();
        // When the link is followed, the victim holds "7\r\n": the writer turned the "\n" it was
        // given into a CR LF ending.
        EXPECT_EQ(FileBytes(fx.victim), c.followed ? QByteArray("7\r\n") : QByteArray("precious\n"));
        // The link survives in every case: a followed write goes into the victim and does not
        // replace the link with a file.
        EXPECT_TRUE(QFileInfo(race).isSymLink());
        if (!c.followed) {
            // A refusal names the other user in its message.
            EXPECT_TRUE(written.PassingFile.Message.contains(QStringLiteral("andere gebruiker")));
        }
        // The tool's --output and every other chosen file go the same way.
        EXPECT_EQ(WriteFileDurably(race, "x").Ok, c.followed);
    }
}

TEST(HostileFiles, CompanionsAreNeverWrittenThroughALinkOrOverAnythingButAFile) {
    // One time entry for start number 7, so the .tim companion has something to write.
    const TTimeList times = {{QStringLiteral("7"), TDataRec{45000.5, 0, 0, 1}}};
    const struct {
        const char* what;
        QString companion;
        std::function<bool(const TSharedFolder&, const QString&)> plant;
    } cases[] = {
        {".tmn as the user's own link", "race.tmn",
         [](const TSharedFolder& fx, const QString& name) { return fx.PlantLink(name, ::geteuid()); }},
        {".tim as the user's own link", "race.tim",
         [](const TSharedFolder& fx, const QString& name) { return fx.PlantLink(name, ::geteuid()); }},
        {".tmn as a folder", "race.tmn",
         [](const TSharedFolder& fx, const QString& name) { return Plant(TShape::Folder, fx.shared + u'/' + name); }},
        {".tim as a FIFO", "race.tim",
         [](const TSharedFolder& fx, const QString& name) { return Plant(TShape::Fifo, fx.shared + u'/' + name); }},
    };
    // Each case runs in a fresh shared folder; here even the user's own link is refused, unlike
    // race.txt in the test above.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSharedFolder fx;
        ASSERT_TRUE(c.plant(fx, c.companion));
        const QString planted = fx.shared + u'/' + c.companion;
        // The kind of entry before the write, to be compared afterwards.
        const QFileInfo before(planted);
        TRaceWrite written;
        {
            // A FIFO companion would block an open for writing while no reader has it open, so the
            // write runs under the watchdog.
            const TWatchdog watchdog(c.what, std::chrono::seconds(20));
            written = WriteRaceFile(fx.shared + "/race.txt", "7\n", times, 45000.25, 1200);
        }
        // race.txt itself is a plain new file and must still be written; only the planted
        // companion fails.
        EXPECT_TRUE(written.PassingFile.Ok());
        // The suffix picks which companion outcome to inspect.
        const TFileOutcome& refused = c.companion.endsWith("tmn") ? written.TimeNamesFile : written.TimeRecordsFile;
        EXPECT_EQ(refused.Fault, TFileFault::Write);
        EXPECT_EQ(refused.Path, planted);
        EXPECT_FALSE(refused.Message.isEmpty());
        // A refused companion makes the write incomplete even though the passing list was saved.
        EXPECT_FALSE(written.Complete());
        EXPECT_EQ(FileBytes(fx.victim), "precious\n");
        // What was there is still there, as it was.
        const QFileInfo after(planted);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isFile(), before.isFile());
    }
}

// With TFollowLinks::Never even a link the user owns is refused, and the reason mentions a link.
TEST(HostileFiles, TheEntryListBesideTheRaceIsNeverWrittenThroughALink) {
    TSharedFolder fx;
    ASSERT_TRUE(fx.PlantLink("race.deelnemers.csv", ::geteuid()));
    const TFileWrite written = WriteFileDurably(fx.shared + "/race.deelnemers.csv", "Nr;Naam\r\n", TFollowLinks::Never);
    EXPECT_FALSE(written.Ok);
    EXPECT_TRUE(written.Reason.contains(QStringLiteral("koppeling")));
    EXPECT_EQ(FileBytes(fx.victim), "precious\n");
    // A regular file or none at all is written as always.
    EXPECT_TRUE(WriteFileDurably(fx.shared + "/race2.deelnemers.csv", "Nr;Naam\r\n", TFollowLinks::Never));
    EXPECT_TRUE(WriteFileDurably(fx.shared + "/race2.deelnemers.csv", "Nr;Naam\r\n1;A\r\n", TFollowLinks::Never));
    EXPECT_EQ(FileBytes(fx.shared + "/race2.deelnemers.csv"), "Nr;Naam\r\n1;A\r\n");
}

// The default write, aimed at each non-regular shape, must fail with a reason and leave the entry
// as it was.
TEST(HostileFiles, AChosenFileThatIsNoRegularFileIsNotReplaced) {
    for (const TShape shape : {TShape::Fifo, TShape::Device, TShape::Folder, TShape::Socket}) {
        SCOPED_TRACE(ShapeName(shape));
        QTemporaryDir folder;
        const QString path = folder.filePath("race.txt");
        ASSERT_TRUE(Plant(shape, path));
        const TFileWrite written = WriteFileDurably(path, "7\r\n");
        EXPECT_FALSE(written.Ok);
        EXPECT_FALSE(written.Reason.isEmpty());
        // For the device shape the entry is a link to /dev/zero, which QFileInfo sees as a file;
        // excluding links limits the check to a plain regular file put in its place.
        EXPECT_FALSE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        // Nothing was left behind beside it.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"race.txt"});
    }
}

} // namespace
#endif
