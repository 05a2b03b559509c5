// The race session: when the journal is written and what it holds, the appended change records and their recovery
// after a cut or damaged tail, left-overs of earlier runs, and races kept aside. No display: an exact clock and a
// journal folder of the test's own.

#include "race/RaceSession.h"

#include "FailureInjection.h"
#include "files/EntryListFile.h"
#include "files/FileSizeLimit.h"
#include "files/RaceFiles.h"
#include "files/RaceStatusFile.h"
#include "files/Recovery.h"
#include "files/Settings.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <bit>
#include <csignal>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr double kSecond = 1.0 / 86400.0;
const QLocale kDutch(QLocale::Dutch, QLocale::Netherlands);

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PutFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

ino_t Inode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

::testing::AssertionResult SameState(const TRecoveryState& a, const TRecoveryState& b) {
    if (a.PassingText != b.PassingText)
        return ::testing::AssertionFailure()
               << "passing text " << a.PassingText.toStdString() << " vs " << b.PassingText.toStdString();
    if (a.TimeList.size() != b.TimeList.size())
        return ::testing::AssertionFailure() << "time list " << a.TimeList.size() << " vs " << b.TimeList.size();
    for (size_t k = 0; k < a.TimeList.size(); ++k) {
        const TTimeEntry& x = a.TimeList[k];
        const TTimeEntry& y = b.TimeList[k];
        if (x.Text != y.Text || x.Record.has_value() != y.Record.has_value() ||
            (x.Record && (std::bit_cast<quint64>(x.Record->PassTime) != std::bit_cast<quint64>(y.Record->PassTime) ||
                          x.Record->LineIndex != y.Record->LineIndex || x.Record->LapNo != y.Record->LapNo ||
                          x.Record->Reserved != y.Record->Reserved)))
            return ::testing::AssertionFailure() << "time entry " << k;
    }
    if (std::bit_cast<quint64>(a.RaceStart) != std::bit_cast<quint64>(b.RaceStart) ||
        a.CircuitLength != b.CircuitLength || a.FileName != b.FileName || a.EntryList != b.EntryList)
        return ::testing::AssertionFailure() << "race start, circuit length, file name or entry list";
    if (a.Status != b.Status)
        return ::testing::AssertionFailure()
               << "decisions " << a.Status.toStdString() << " vs " << b.Status.toStdString();
    if (a.Registering != b.Registering || a.LiveMode != b.LiveMode)
        return ::testing::AssertionFailure() << "registration or live entry";
    return ::testing::AssertionSuccess();
}

// A race on an exact clock over a passing list in memory, its session journaling into a folder of its own.
struct TSessionFixture {
    QTemporaryDir folder;
    TFixedClock clock{45000.5};
    TTextPassingList passingList;
    TFixedTextMeasure measure;
    TSettingsRec settings = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
    TRace race{passingList, clock, kDutch, measure};
    TRaceSession session{race, clock};

    TSessionFixture() {
        race.New();
        session.Start(JournalFolder());
    }

    QString JournalFolder() const { return folder.filePath("herstel"); }
    QString Journal() const { return session.JournalPath(); }
    std::optional<TRecoveryState> Journaled() const { return DecodeRecoveryState(FileBytes(Journal())); }

    // Types `line` and presses Enter; the session journals the confirmed line at once, as the window has it.
    void Type(const QString& line) {
        passingList.Append(line + u'\n');
        race.ConfirmLine(passingList.LineCount());
        EXPECT_TRUE(session.WriteNow());
    }
};

TEntryList ClubList() {
    return *ImportEntryList(QStringLiteral("Nr;Naam\n5;Vijf\n6;Zes\n").toUtf8()).List;
}

// A race file of `lines` passings of 40 riders, each with its time.
void WriteTimedRace(const QString& path, int lines) {
    QString text;
    TTimeList times;
    for (int i = 0; i < lines; ++i) {
        text += QString::number(100 + i % 40) + u'\n';
        times.push_back({QString::number(100 + i % 40), TDataRec{45000.5 + i / 86400.0, 0, i, 1 + i / 40}});
    }
    ASSERT_TRUE(WriteRaceFile(path, text, times, 45000.5, 1700).Ok());
}

// The decisions a journal holds, read as the status file would be.
TRaceStatus DecisionsOf(const TRecoveryState& state) {
    return state.Status.isEmpty() ? TRaceStatus() : DecodeRaceStatus(state.Status).Status.value_or(TRaceStatus());
}
} // namespace

// ---- When the journal is written ----

TEST(RaceSession, AnUnchangedRaceIsNeverJournaled) {
    TSessionFixture fx;
    // The empty race at start.
    fx.session.Changed();
    fx.clock.Advance(2 * kSecond);
    fx.session.WriteIfDue();
    fx.session.WriteNow();
    EXPECT_FALSE(QFileInfo::exists(fx.Journal()));

    EXPECT_EQ(fx.session.JournalBytesWritten(), 0);

    // A race opened from a file, a second and more after it was opened.
    fx.Type("5");
    ASSERT_TRUE(fx.race.Save(fx.folder.filePath("race.txt")).Ok());
    fx.session.Drop();
    const qint64 written = fx.session.JournalBytesWritten();
    const TRaceOpened opened = fx.race.Open(fx.folder.filePath("race.txt"), fx.settings);
    ASSERT_TRUE(opened.Ok());
    fx.session.Changed();
    fx.clock.Advance(2 * kSecond);
    fx.session.WriteIfDue();
    EXPECT_FALSE(QFileInfo::exists(fx.Journal()));
    EXPECT_TRUE(fx.session.JournalState());
    EXPECT_EQ(fx.session.JournalBytesWritten(), written);
}

TEST(RaceSession, OtherChangesAreWrittenOneSecondLater) {
    TSessionFixture fx;
    fx.passingList.Append(QStringLiteral("7"));
    EXPECT_EQ(fx.session.MsUntilDue(), std::nullopt);
    fx.session.Changed();
    EXPECT_EQ(fx.session.MsUntilDue(), 1000);
    fx.clock.Advance(0.4 * kSecond);
    fx.passingList.Append(QStringLiteral("1"));
    fx.session.Changed(); // a second change does not put the write off
    EXPECT_EQ(fx.session.MsUntilDue(), 600);
    fx.session.WriteIfDue();
    EXPECT_FALSE(QFileInfo::exists(fx.Journal()));
    fx.clock.Advance(0.6 * kSecond);
    EXPECT_EQ(fx.session.MsUntilDue(), 0);
    EXPECT_TRUE(fx.session.WriteIfDue());
    ASSERT_TRUE(fx.Journaled());
    EXPECT_EQ(fx.Journaled()->PassingText, QString("71"));
    EXPECT_EQ(fx.session.MsUntilDue(), std::nullopt);
}

TEST(RaceSession, SavingOrGivingUpRemovesTheJournalAndTheNextChangeStartsItAfresh) {
    TSessionFixture fx;
    fx.Type("5");
    ASSERT_TRUE(QFileInfo::exists(fx.Journal()));
    ASSERT_TRUE(fx.race.Save(fx.folder.filePath("race.txt")).Ok());
    fx.session.Drop();
    EXPECT_FALSE(QFileInfo::exists(fx.Journal()));
    fx.session.WriteNow(); // saved: nothing unsaved to keep
    EXPECT_FALSE(QFileInfo::exists(fx.Journal()));
    fx.Type("6");
    ASSERT_TRUE(fx.Journaled());
    EXPECT_TRUE(SameState(*fx.Journaled(), fx.race.RecoveryState()));
    // The modified mark taken away without a save (as an undo back to the saved text does): the journal goes.
    fx.passingList.SetModified(false);
    fx.session.WriteNow();
    EXPECT_FALSE(QFileInfo::exists(fx.Journal()));
}

TEST(RaceSession, AFailedWriteIsReportedAndEveryChangeTriesAgain) {
    TSessionFixture fx;
    // A file where the folder should be: no slot, no journal.
    QTemporaryDir other;
    const QString blocked = other.filePath("plain");
    PutFile(blocked, "in the way");
    TRaceSession session(fx.race, fx.clock);
    session.Start(blocked + "/herstel");
    fx.passingList.Append(QStringLiteral("5\n"));
    const TFileWrite failed = session.WriteNow();
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Reason, QString("een deel van het pad is geen map"));
    EXPECT_FALSE(session.JournalState());
    fx.passingList.Append(QStringLiteral("6\n"));
    EXPECT_FALSE(session.WriteNow());
    ASSERT_TRUE(QFile::remove(blocked));
    fx.passingList.Append(QStringLiteral("7\n"));
    EXPECT_TRUE(session.WriteNow());
    EXPECT_TRUE(session.JournalState());
    EXPECT_EQ(DecodeRecoveryState(FileBytes(session.JournalPath()))->PassingText, QString("5\n6\n7\n"));
    session.Drop();
}

// A write that fails halfway (here past a file-size limit) is cut off again: the journal still holds the race as it
// was, and once the limit is lifted the next Enter appends what was missed instead of writing the whole race again.
TEST(RaceSession, AFailedAppendIsCutOffAndMadeUpByTheNextOne) {
    QTemporaryDir folder;
    const QVariantMap report = FailureInjection::RunInChild([&] {
        QVariantMap out;
        ReportFileSizeLimitAsError(); // as both programs do at start
        TFixedClock clock{45000.5};
        TTextPassingList passingList;
        TFixedTextMeasure measure;
        TRace race{passingList, clock, kDutch, measure};
        TRaceSession session{race, clock};
        race.New();
        session.Start(folder.path());
        const auto type = [&](int i) {
            passingList.Append(QString::number(i) + u'\n');
            race.ConfirmLine(passingList.LineCount());
            return session.WriteNow();
        };
        for (int i = 0; i < 200; ++i)
            type(i);
        const QString path = session.JournalPath();
        const ino_t file = Inode(path);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit old = limit;
        limit.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size() + 60);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        qint64 before = 0;
        TFileWrite failed;
        for (int i = 200; i < 220 && failed; ++i) {
            before = QFileInfo(path).size();
            failed = type(i);
        }
        out["reason"] = failed.Reason;
        out["cutBack"] = QFileInfo(path).size() == before;
        ::setrlimit(RLIMIT_FSIZE, &old);
        out["written"] = type(220).Ok;
        out["sameFile"] = Inode(path) == file;
        const std::optional<TRecoveryState> back = DecodeRecoveryState(FileBytes(path));
        out["replayed"] = back && SameState(*back, race.RecoveryState());
        session.Drop();
        return out;
    });
    ASSERT_FALSE(report.contains("Problem")) << report.value("Problem").toString().toStdString();
    EXPECT_EQ(report.value("reason").toString(), QString("bestand te groot"));
    EXPECT_TRUE(report.value("cutBack").toBool());
    EXPECT_TRUE(report.value("written").toBool());
    EXPECT_TRUE(report.value("sameFile").toBool());
    EXPECT_TRUE(report.value("replayed").toBool());
}

// ---- What the journal holds ----

TEST(RaceSession, EachConfirmedLineAppendsAFewBytesToTheSameFile) {
    TSessionFixture fx;
    for (int i = 0; i < 2000; ++i)
        fx.passingList.Append(QString::number(100 + i % 40) + u'\n');
    fx.session.WriteNow();
    const qint64 whole = QFileInfo(fx.Journal()).size();
    const ino_t file = Inode(fx.Journal());
    fx.race.SwitchRegistration(true);
    fx.session.WriteNow();
    for (int i = 0; i < 20; ++i) {
        const qint64 before = QFileInfo(fx.Journal()).size();
        fx.clock.Advance(30 * kSecond);
        fx.Type(QString::number(100 + i));
        const qint64 added = QFileInfo(fx.Journal()).size() - before;
        // The line and its time record, each with its length and checksum; nothing of the rest of the race.
        EXPECT_GT(added, 0);
        EXPECT_LT(added, 120);
        // Appended to the file in place: no new file through a rename.
        EXPECT_EQ(Inode(fx.Journal()), file);
    }
    ASSERT_TRUE(fx.Journaled());
    EXPECT_TRUE(SameState(*fx.Journaled(), fx.race.RecoveryState()));
    EXPECT_GT(whole, 10000);
}

TEST(RaceSession, TheWholeRaceIsWrittenAgainOnceTheChangesOutgrowIt) {
    TSessionFixture fx;
    fx.Type("5");
    const ino_t first = Inode(fx.Journal());
    ino_t current = first;
    int rewrites = 0;
    for (int i = 0; i < 3000; ++i) {
        fx.Type(QString::number(i % 50));
        if (Inode(fx.Journal()) != current) {
            current = Inode(fx.Journal());
            ++rewrites;
        }
        if (i % 100 != 0)
            continue;
        // Never far beyond the whole race and what a quarter of it may add.
        const TRecoveryState state = fx.race.RecoveryState();
        EXPECT_LE(QFileInfo(fx.Journal()).size(), EncodeJournalHead(state).size() * 5 / 4 + 64 * 1024 + 200);
    }
    EXPECT_GE(rewrites, 1);
    EXPECT_TRUE(SameState(*fx.Journaled(), fx.race.RecoveryState()));
}

// Whatever the operator does, the journal replays to exactly the race: edits anywhere, the flag and its removal,
// registration on and off (which realigns the time list), the circuit length, the file name, the entry list, the
// officials' decisions, and a race saved and opened again, whose journal names its files.
TEST(RaceSession, TheJournalAlwaysReplaysToTheRace) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        TSessionFixture fx;
        std::mt19937 random(seed);
        const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 300; ++step) {
            fx.clock.Advance((20 + pick(60)) * kSecond);
            switch (pick(12)) {
            case 0:
                fx.race.InsertFlagLine();
                break;
            case 1:
                if (fx.passingList.LineCount() > 0)
                    fx.passingList.RemoveLine(pick(fx.passingList.LineCount()));
                break;
            case 2:
                fx.race.SwitchRegistration(!fx.race.Registering());
                break;
            case 3:
                fx.race.SetCircuitLength(900 + pick(400));
                break;
            case 4:
                fx.passingList.Append(QString::number(pick(30))); // typed, not yet confirmed
                break;
            case 5:
                if (pick(4) == 0)
                    fx.race.SetEntries(pick(2) ? ClubList() : TEntryList());
                break;
            case 6:
                if (pick(8) == 0) {
                    ASSERT_TRUE(fx.race.Save(fx.folder.filePath(QStringLiteral("r%1.txt").arg(step))).Ok());
                    fx.session.Drop();
                }
                break;
            case 7: {
                // A disqualification, a penalty of some kind, or a decision taken back.
                TRiderDecision decision{QString::number(pick(30))};
                switch (pick(4)) {
                case 0:
                    decision.Disqualified = true;
                    break;
                case 1:
                    decision.PenaltyPlaces = 1 + pick(5);
                    break;
                case 2:
                    decision.PenaltyMs = 1000 * (1 + pick(60));
                    break;
                default:
                    break;
                }
                fx.race.SetRiderDecision(decision);
                break;
            }
            case 8:
                // Saved and opened again: the journal that follows names the files.
                if (pick(6) == 0) {
                    const QString path = fx.folder.filePath(QStringLiteral("open%1.txt").arg(step));
                    ASSERT_TRUE(fx.race.Save(path).Ok());
                    fx.session.Drop();
                    ASSERT_TRUE(fx.race.Open(path, fx.settings).Ok());
                    ASSERT_TRUE(fx.race.Saved());
                    fx.race.SetLiveMode(true);
                }
                break;
            default:
                fx.passingList.Append(QString::number(pick(30)) + u'\n');
                fx.race.ConfirmLine(fx.passingList.LineCount());
                break;
            }
            if (pick(3) == 0) {
                fx.session.Changed();
                continue; // left for a later write
            }
            fx.session.WriteNow();
            ASSERT_TRUE(fx.session.JournalState());
            if (!fx.race.Modified()) {
                EXPECT_FALSE(QFileInfo::exists(fx.Journal()));
                continue;
            }
            const std::optional<TRecoveryState> journaled = fx.Journaled();
            ASSERT_TRUE(journaled);
            ASSERT_TRUE(SameState(*journaled, fx.race.RecoveryState())) << "step " << step;
        }
    }
}

// ---- Recovery after a crash at any byte ----

// The journal cut after any byte of its change records, or with any byte of them changed, gives back exactly the
// race as it stood after the last record that is whole and unchanged; a head cut short gives nothing. Once for a new
// race, whose journal starts with the whole race, and once for a race opened from its files, whose journal names them.
void CutAndDamageEveryByte(bool opened) {
    TSessionFixture fx;
    std::vector<std::pair<qint64, TRecoveryState>> written;
    if (opened) {
        const QString path = fx.folder.filePath("opened.txt");
        WriteTimedRace(path, 30);
        ASSERT_TRUE(fx.race.Open(path, fx.settings).Ok());
        fx.race.SetLiveMode(true);
        // The head alone, as the first write lays it down before its first record.
        const qint64 head = EncodeJournalHeadOnSaved(*fx.race.Saved(), fx.race.RecoveryState()).size();
        written.emplace_back(head, fx.race.RecoveryState());
    }
    fx.race.SwitchRegistration(true);
    fx.Type("5");
    written.emplace_back(QFileInfo(fx.Journal()).size(), fx.race.RecoveryState());
    const auto note = [&] {
        ASSERT_TRUE(fx.session.WriteNow());
        written.emplace_back(QFileInfo(fx.Journal()).size(), fx.race.RecoveryState());
    };
    for (const char* number : {"6", "5", "12", "6"}) {
        fx.clock.Advance(61 * kSecond);
        fx.Type(QString::fromLatin1(number));
        written.emplace_back(QFileInfo(fx.Journal()).size(), fx.race.RecoveryState());
    }
    fx.race.InsertFlagLine();
    note();
    fx.race.SetCircuitLength(1750);
    fx.race.SetEntries(ClubList());
    note();
    fx.race.SetRiderDecision({"6", false, 2, 0, 0});
    fx.race.SetRiderDecision({"12", true});
    note();
    fx.race.SwitchRegistration(false);
    fx.passingList.RemoveLine(1);
    fx.race.SetRiderDecision({"12"});
    note();
    const QByteArray bytes = FileBytes(fx.Journal());
    ASSERT_EQ(bytes.size(), written.back().first);
    ASSERT_EQ(written.size(), opened ? 10u : 9u);
    EXPECT_EQ(DecisionsOf(written[written.size() - 2].second).Riders().size(), 2u);

    const auto expectedAt = [&](qint64 length) -> const TRecoveryState* {
        const TRecoveryState* state = nullptr;
        for (const auto& [size, s] : written)
            if (size <= length)
                state = &s;
        return state;
    };
    for (qint64 cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::optional<TRecoveryState> back = DecodeRecoveryState(QByteArrayView(bytes).first(cut));
        const TRecoveryState* expected = expectedAt(cut);
        ASSERT_EQ(back.has_value(), expected != nullptr);
        if (expected) {
            ASSERT_TRUE(SameState(*back, *expected));
        }
    }
    const qint64 head = written.front().first;
    for (qint64 at = head; at < bytes.size(); ++at) {
        SCOPED_TRACE(at);
        for (const char flip : {'\x01', '\x80', '\xFF'}) {
            QByteArray damaged = bytes;
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            const std::optional<TRecoveryState> back = DecodeRecoveryState(damaged);
            ASSERT_TRUE(back);
            ASSERT_TRUE(SameState(*back, *expectedAt(at)));
        }
    }
}

TEST(RaceSession, ACutOrDamagedTailRecoversUpToTheLastWholeRecord) {
    CutAndDamageEveryByte(false);
}

TEST(RaceSession, ACutOrDamagedTailOfAnOpenedRaceRecoversUpToTheLastWholeRecord) {
    CutAndDamageEveryByte(true);
}

// A run killed at any moment while passings are typed and decisions taken: every passing whose Enter had returned is
// in the left-over the next start offers, with the decisions taken up to it, and nothing after the last one it holds
// is made up. Every other round the run starts from a race opened from its files, which the left-over names.
TEST(RaceSession, AKilledRunLosesNoConfirmedPassing) {
    constexpr int kOpenedLines = 40;
    // Every fourth passing its rider gets a penalty of one place more than the passing's number: a later one replaces
    // an earlier one of the same rider.
    const auto decisionsUpTo = [](int first, int lines) {
        TRaceStatus status;
        for (int i = first; i < lines; ++i)
            if (i % 4 == 0)
                status.Set({QString::number(i % 23), false, i + 1, 0, 0});
        return status;
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir folder;
        const bool opened = round % 2 == 1;
        const QString racePath = folder.filePath("opened.txt");
        if (opened) {
            QString text;
            TTimeList times;
            for (int i = 0; i < kOpenedLines; ++i) {
                text += QString::number(i % 23) + u'\n';
                times.push_back({QString::number(i % 23), TDataRec{45000.5 + i * 7 * kSecond, 0, i, 1 + i / 23}});
            }
            ASSERT_TRUE(WriteRaceFile(racePath, text, times, 45000.5, 1700).Ok());
        }
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(channel[0]);
            TFixedClock clock{45000.5};
            TTextPassingList passingList;
            TFixedTextMeasure measure;
            TRace race{passingList, clock, kDutch, measure};
            TRaceSession session{race, clock};
            race.New();
            session.Start(folder.path() + "/herstel");
            int i = 0;
            if (opened) {
                if (!race.Open(racePath, StartupSettings(TFontSpec{"Arial", 10, 0, 0})).Ok() || !race.Saved())
                    ::_exit(1);
                race.SetLiveMode(true);
                i = kOpenedLines;
            }
            race.SwitchRegistration(true);
            for (;; ++i) {
                clock.Advance(7 * kSecond);
                passingList.Append(QString::number(i % 23) + u'\n');
                race.ConfirmLine(passingList.LineCount());
                if (i % 4 == 0)
                    race.SetRiderDecision({QString::number(i % 23), false, i + 1, 0, 0});
                if (!session.WriteNow() || ::write(channel[1], &i, sizeof i) != sizeof i)
                    ::_exit(1);
            }
        }
        ::close(channel[1]);
        // Killed after a different number of confirmed passings each round, mid-write or between writes.
        const int before = (opened ? kOpenedLines : 0) + 3 + round * 17;
        int confirmed = -1;
        for (int got; confirmed < before && ::read(channel[0], &got, sizeof got) == sizeof got;)
            confirmed = got;
        ::usleep(static_cast<useconds_t>(round * 150));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        for (int got; ::read(channel[0], &got, sizeof got) == sizeof got;)
            confirmed = got;
        ::close(channel[0]);

        // The next start offers the left-over and restores it.
        TFixedClock clock{45001.0};
        TTextPassingList passingList;
        TFixedTextMeasure measure;
        TRace race{passingList, clock, kDutch, measure};
        TRaceSession session{race, clock};
        session.Start(folder.path() + "/herstel");
        ASSERT_TRUE(session.Leftover());
        const TRecoveryState leftover = session.Leftover()->State;
        const QStringList lines = SplitPassingText(leftover.PassingText);
        // Every confirmed passing, and at most the one whose Enter the kill interrupted.
        ASSERT_GE(lines.size(), confirmed + 1);
        ASSERT_LE(lines.size(), confirmed + 2);
        for (int i = 0; i < lines.size(); ++i)
            ASSERT_EQ(lines[i], QString::number(i % 23));
        // Each line with its time record and its decision: they and the line are one write.
        EXPECT_EQ(leftover.TimeList.size(), static_cast<size_t>(lines.size()));
        const TRaceStatus decisions = decisionsUpTo(opened ? kOpenedLines : 0, static_cast<int>(lines.size()));
        EXPECT_FALSE(decisions.IsEmpty());
        EXPECT_EQ(DecisionsOf(leftover), decisions);
        session.RestoreLeftover();
        EXPECT_EQ(race.Status(), decisions);
        EXPECT_EQ(race.PassingList().LineCount(), lines.size());
        EXPECT_EQ(race.FileName(), opened ? racePath : QString());
        session.Drop();
    }
}

// ---- A race opened from its files ----

// The first change after opening a race writes a journal that names the race's files: a few hundred bytes whatever
// the race's size, read back as the files and the change.
TEST(RaceSession, TheFirstChangeAfterAnOpenWritesAFewHundredBytesAtAnySize) {
    for (const int size : {100, 20'000}) {
        SCOPED_TRACE(size);
        TSessionFixture fx;
        const QString path = fx.folder.filePath("groot.txt");
        WriteTimedRace(path, size);
        ASSERT_TRUE(fx.race.Open(path, fx.settings).Ok());
        fx.race.SetLiveMode(true);
        fx.race.SwitchRegistration(true);
        fx.clock.Advance(30 * kSecond);
        fx.Type("101");
        EXPECT_LT(QFileInfo(fx.Journal()).size(), 400);
        EXPECT_LT(fx.session.JournalBytesWritten(), 400);
        ASSERT_TRUE(fx.Journaled());
        EXPECT_TRUE(SameState(*fx.Journaled(), fx.race.RecoveryState()));
        // A decision and an edit at the top: still the race, appended or written whole as it pays.
        fx.race.SetRiderDecision({"101", true});
        fx.passingList.RemoveLine(0);
        fx.session.WriteNow();
        ASSERT_TRUE(fx.Journaled());
        EXPECT_TRUE(SameState(*fx.Journaled(), fx.race.RecoveryState()));
    }
}

// After a save a large race's journal names the files just written, but only when they read back as exactly the race:
// a character the file cannot hold comes back as another, so that race is journaled whole.
TEST(RaceSession, AfterASaveTheJournalNamesTheFilesOnlyWhenTheyHoldTheRace) {
    struct TCase {
        const char* name;
        QString line; // one line of the race
        bool named;
    };
    const std::vector<TCase> cases = {
        {"the file holds every character", QStringLiteral("101"), true},
        {"a character the file cannot hold", QStringLiteral("10\u03A91"), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSessionFixture fx;
        const QString path = fx.folder.filePath("bewaard.txt");
        WriteTimedRace(path, TRace::kLinesWorthNamingFiles + 100);
        ASSERT_TRUE(fx.race.Open(path, fx.settings).Ok());
        fx.race.SetLiveMode(true);
        fx.race.SwitchRegistration(true);
        fx.Type(c.line);
        ASSERT_TRUE(fx.race.Save(path).Ok());
        fx.session.Drop();
        EXPECT_EQ(fx.race.Saved().has_value(), c.named);
        fx.clock.Advance(30 * kSecond);
        fx.Type("102");
        EXPECT_EQ(QFileInfo(fx.Journal()).size() < 400, c.named);
        ASSERT_TRUE(fx.Journaled());
        EXPECT_TRUE(SameState(*fx.Journaled(), fx.race.RecoveryState()));
    }
}

// A save that wrote the passing list but not the times (here past a file-size limit) has written over a file the
// journal names: the journal is written afresh, so it still gives the race back.
TEST(RaceSession, ASaveThatWroteOnlySomeFilesLeavesAJournalThatStillReads) {
    QTemporaryDir folder;
    const QVariantMap report = FailureInjection::RunInChild([&] {
        QVariantMap out;
        ReportFileSizeLimitAsError();
        TFixedClock clock{45000.5};
        TTextPassingList passingList;
        TFixedTextMeasure measure;
        TRace race{passingList, clock, kDutch, measure};
        TRaceSession session{race, clock};
        race.New();
        session.Start(folder.filePath("herstel"));
        const QString path = folder.filePath("race.txt");
        WriteTimedRace(path, 50);
        race.Open(path, StartupSettings(TFontSpec{"Arial", 10, 0, 0}));
        race.SetLiveMode(true);
        race.SwitchRegistration(true);
        passingList.Append("7\n");
        race.ConfirmLine(passingList.LineCount());
        session.WriteNow();
        out["named"] = QFileInfo(session.JournalPath()).size() < 400;
        // The passing list (some 200 bytes) and the time names fit, the time records (over 1000) do not.
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit old = limit;
        limit.rlim_cur = 600;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const TRaceWrite written = race.Save(path);
        ::setrlimit(RLIMIT_FSIZE, &old);
        out["partial"] = written.PassingFile.Ok() && !written.Complete();
        out["written"] = session.WriteNow().Ok;
        const std::optional<TRecoveryState> back = DecodeRecoveryState(FileBytes(session.JournalPath()));
        out["replayed"] = back && SameState(*back, race.RecoveryState());
        return out;
    });
    ASSERT_FALSE(report.contains("Problem")) << report.value("Problem").toString().toStdString();
    EXPECT_TRUE(report.value("named").toBool());
    EXPECT_TRUE(report.value("partial").toBool());
    EXPECT_TRUE(report.value("written").toBool());
    EXPECT_TRUE(report.value("replayed").toBool());
}

namespace {
// What a run killed after typing "7" into a race opened from `path` leaves in `journalFolder`: a journal naming the
// race's files.
void LeaveJournalOnOpenedRace(const QString& path, const QString& journalFolder) {
    TFixedClock clock{45000.5};
    TTextPassingList passingList;
    TFixedTextMeasure measure;
    TRace race{passingList, clock, kDutch, measure};
    TRaceSession session{race, clock};
    session.Start(journalFolder);
    ASSERT_TRUE(race.Open(path, StartupSettings(TFontSpec{"Arial", 10, 0, 0})).Ok());
    passingList.Append("7\n");
    ASSERT_TRUE(session.WriteNow());
    ASSERT_LT(QFileInfo(session.JournalPath()).size(), 400); // it names the files instead of holding them
}
} // namespace

// The files a journal names were changed after it was written (another copy saved over them, say): the work is
// offered as a new race on the files as they now are, never as the race it was, and never in silence.
TEST(RaceSession, AJournalWhoseFilesChangedIsOfferedAsANewRace) {
    struct TCase {
        const char* name;
        const char* file; // the companion changed
    };
    const std::vector<TCase> cases = {{"passing list", ".txt"}, {"time names", ".tmn"}, {"time records", ".tim"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath("race.txt");
        WriteTimedRace(path, 50);
        LeaveJournalOnOpenedRace(path, folder.filePath("herstel"));
        // One byte changed, the size kept.
        const QString changed = CompanionFileName(path, QString::fromLatin1(c.file));
        QByteArray bytes = FileBytes(changed);
        bytes[20] = static_cast<char>(bytes[20] ^ 0x01);
        PutFile(changed, bytes);
        std::vector<TLeftoverNotice> notices;
        const std::vector<TRecoveryCandidate> found =
            TRecoveryJournal::FindOrphans(folder.filePath("herstel"), 45001.0, &notices);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(notices.empty());
        EXPECT_EQ(found[0].ChangedRaceFile, path);
        EXPECT_EQ(found[0].State.FileName, QString()); // a new race: a save never goes over the changed files
        EXPECT_EQ(found[0].State.PassingText, ReadRaceFile(path).PassingText + "7\n");
        EXPECT_TRUE(
            RestorePrompt(found[0], kDutch)
                .endsWith(
                    QString(
                        "), maar de bestanden van %1 zijn sindsdien veranderd. Het werk kan worden geopend als nieuwe "
                        "wedstrijd, op de bestanden zoals ze nu zijn; controleer het dan. Openen als nieuwe wedstrijd?")
                        .arg(QDir::toNativeSeparators(path))));
    }
}

// Race files that cannot be read now (a stick not in, a file gone, something else in its place) are no reason to
// give up the work: the journal stays where it is, the operator is told, and it is offered once they are back.
TEST(RaceSession, AJournalWhoseFilesAreUnreadableWaitsForThemAndIsTold) {
    struct TCase {
        const char* name;
        std::function<void(const QString&folder)> hide, bringBack;
    };
    const auto rename = [](const QString& from, const QString& to) { ASSERT_TRUE(QFile::rename(from, to)); };
    const auto fifoInstead = [](const QString& file) {
        ASSERT_TRUE(QFile::rename(file, file + ".weg"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    };
    const auto fifoGone = [](const QString& file) {
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QFile::rename(file + ".weg", file));
    };
    const std::vector<TCase> cases = {
        {"folder moved away", [&](const QString& f) { rename(f + "/wedstrijd", f + "/elders"); },
         [&](const QString& f) { rename(f + "/elders", f + "/wedstrijd"); }},
        {"race file removed", [&](const QString& f) { rename(f + "/wedstrijd/race.txt", f + "/race.txt"); },
         [&](const QString& f) { rename(f + "/race.txt", f + "/wedstrijd/race.txt"); }},
        {"FIFO for the race file", [&](const QString& f) { fifoInstead(f + "/wedstrijd/race.txt"); },
         [&](const QString& f) { fifoGone(f + "/wedstrijd/race.txt"); }},
        {"FIFO for the time records", [&](const QString& f) { fifoInstead(f + "/wedstrijd/race.tim"); },
         [&](const QString& f) { fifoGone(f + "/wedstrijd/race.tim"); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(QDir(folder.path()).mkdir("wedstrijd"));
        const QString path = folder.filePath("wedstrijd/race.txt");
        const QString journals = folder.filePath("herstel");
        WriteTimedRace(path, 50);
        LeaveJournalOnOpenedRace(path, journals);
        const QString journal = QDir(journals).filePath("recovery-1.kvr");
        const QByteArray held = FileBytes(journal);
        c.hide(folder.path());
        for (int start = 0; start < 2; ++start) { // told again at every start while the files are away
            std::vector<TLeftoverNotice> notices;
            EXPECT_TRUE(TRecoveryJournal::FindOrphans(journals, 45001.0, &notices).empty());
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].Trouble, TJournalTrouble::RaceUnreadable);
            EXPECT_EQ(notices[0].JournalPath, journal);
            const QString text = LeftoverNoticeText(notices[0]);
            EXPECT_TRUE(text.startsWith(QString("Er is werk gevonden dat niet is bewaard, aan %1, maar de bestanden "
                                                "van die wedstrijd zijn nu niet te lezen (")
                                            .arg(path)))
                << text.toStdString();
            EXPECT_TRUE(text.endsWith(QString("). Het herstelbestand blijft staan als %1 en wordt weer aangeboden "
                                              "zodra de bestanden terug zijn.")
                                          .arg(journal)));
            EXPECT_EQ(FileBytes(journal), held);
        }
        c.bringBack(folder.path());
        std::vector<TLeftoverNotice> notices;
        const std::vector<TRecoveryCandidate> found = TRecoveryJournal::FindOrphans(journals, 45001.0, &notices);
        EXPECT_TRUE(notices.empty());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].ChangedRaceFile, QString());
        EXPECT_EQ(found[0].State.FileName, path);
        EXPECT_EQ(found[0].State.PassingText, ReadRaceFile(path).PassingText + "7\n");
    }
}

// A journal that cannot be read at all is set aside, never deleted, and the operator hears where it went.
TEST(RaceSession, AJournalThatCannotBeReadIsSetAsideAndTold) {
    struct TCase {
        const char* name;
        std::function<void(QByteArray&)> spoil;
        TJournalTrouble trouble;
        const char* says;
    };
    const std::vector<TCase> cases = {
        {"damaged head", [](QByteArray& b) { b[13] = static_cast<char>(b[13] ^ 0x40); }, TJournalTrouble::Damaged,
         "het herstelbestand is beschadigd en kan niet worden gelezen"},
        {"cut short", [](QByteArray& b) { b.chop(b.size() - 20); }, TJournalTrouble::Damaged,
         "het herstelbestand is beschadigd en kan niet worden gelezen"},
        {"other version", [](QByteArray& b) { b[4] = 9; }, TJournalTrouble::OtherVersion,
         "het herstelbestand is van een andere versie van Kalvitor en kan niet worden gelezen"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString journals = folder.filePath("herstel");
        {
            TRecoveryJournal crashed(journals);
            ASSERT_TRUE(crashed.Write(TRecoveryState{"5\n6\n", {}, 0, 1100, {}}));
        }
        const QString journal = QDir(journals).filePath("recovery-1.kvr");
        QByteArray bytes = FileBytes(journal);
        c.spoil(bytes);
        PutFile(journal, bytes);
        std::vector<TLeftoverNotice> notices;
        EXPECT_TRUE(TRecoveryJournal::FindOrphans(journals, 45001.0, &notices).empty());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].Trouble, c.trouble);
        const QStringList aside = QDir(journals).entryList({"recovery-beschadigd-*.kvr"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(notices[0].JournalPath, QDir(journals).filePath(aside[0]));
        EXPECT_EQ(FileBytes(notices[0].JournalPath), bytes);
        EXPECT_EQ(LeftoverNoticeText(notices[0]),
                  QString("Er is werk gevonden dat niet is bewaard, maar %1. Het is apart gezet als %2.")
                      .arg(QString::fromUtf8(c.says), notices[0].JournalPath));
    }
}

// A running journal as the previous version wrote it (version 3: no decisions, the whole race in its head) is still
// read, records and all.
TEST(RaceSession, ARunningJournalOfThePreviousVersionIsStillRead) {
    QByteArray payload;
    const auto u32 = [](QByteArray& to, quint32 value) {
        for (int k = 0; k < 4; ++k)
            to.append(static_cast<char>(value >> (8 * k)));
    };
    const auto string = [&](QByteArray& to, const QString& text) {
        u32(to, static_cast<quint32>(text.size()));
        for (const QChar c : text)
            to.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
    };
    payload.append(8, '\0'); // race start 0
    u32(payload, 1300);      // circuit length
    string(payload, "/tmp/oud.txt");
    string(payload, "5\n7\n");
    u32(payload, 0); // no time entries
    u32(payload, 0); // no entry list
    QByteArray bytes("KVRJ");
    u32(bytes, 3);
    u32(bytes, static_cast<quint32>(payload.size()));
    u32(bytes, RecoveryChecksum(payload));
    bytes += payload;
    bytes += SealJournalRecord(EncodeLinesChange(2, true, {"9"}));
    const std::optional<TRecoveryState> back = DecodeRecoveryState(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameState(*back, TRecoveryState{"5\n7\n9\n", {}, 0, 1300, "/tmp/oud.txt"}));
}

// ---- Live entry ----

namespace {
// One thing the operator does to the race; `line` is typed and confirmed with Enter.
struct TLiveStep {
    enum TKind { Type, SwitchOn, SwitchOff, SetOn, SetOff, Results, NewRace } Kind;
    QString Line = {};
};

// The passings of one lap column of the chart, top down.
QStringList LapColumn(const TRace& race, int lap) {
    QStringList cells;
    for (int row = 1; row < race.Grid().RowCount() && lap < race.Grid().ColCount(); ++row)
        if (!race.Grid().Cell(lap, row).isEmpty())
            cells << race.Grid().Cell(lap, row);
    return cells;
}

bool HasResultColumn(const TRace& race) {
    for (int col = 0; col < race.Grid().ColCount(); ++col)
        if (race.Grid().Cell(col, 0) == QStringLiteral("Uitslag"))
            return true;
    return false;
}
} // namespace

TEST(RaceSession, LiveEntryFollowsTheOperatorsSwitchAndEndsWithTheResult) {
    using K = TLiveStep;
    const struct {
        const char* what;
        std::vector<TLiveStep> steps;
        bool live;
        bool flagCommand;
        QStringList firstLap;
        bool result;
    } cases[] = {
        {"a new race: live, the flag offered", {{K::Type, "5"}, {K::Type, "6"}}, true, true, {"5", "6"}, false},
        {"switched off: typing waits for the chart",
         {{K::Type, "5"}, {K::SwitchOff}, {K::Type, "6"}},
         false,
         false,
         {"5"},
         false},
        {"switched on again: what was typed while off is placed",
         {{K::SwitchOff}, {K::Type, "5"}, {K::Type, "6"}, {K::Type, "5"}, {K::SwitchOn}},
         true,
         true,
         {"5", "6"},
         false},
        {"the result ends live entry and keeps the flag offered",
         {{K::Type, "5"}, {K::Type, "6"}, {K::Type, "vlag"}, {K::Type, "6"}, {K::Results}, {K::Type, "7"}},
         false,
         true,
         {"5", "6"},
         true},
        {"after the result the switch builds the chart anew, with the line typed since",
         {{K::Type, "5"}, {K::Type, "vlag"}, {K::Results}, {K::Type, "7"}, {K::SwitchOn}},
         true,
         true,
         {"5", "7"},
         false},
        {"the switch set for the operator changes the state alone",
         {{K::Type, "5"}, {K::SetOff}, {K::Type, "6"}},
         false,
         true,
         {"5"},
         false},
        {"a new race after live entry was switched off: live again, and the flag with it",
         {{K::Type, "5"}, {K::SwitchOff}, {K::NewRace}, {K::Type, "8"}},
         true,
         true,
         {"8"},
         false},
        {"live entry set on for the operator offers the flag too",
         {{K::SwitchOff}, {K::SetOn}, {K::Type, "5"}},
         true,
         true,
         {"5"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSessionFixture fx;
        EXPECT_TRUE(fx.session.LiveMode());
        EXPECT_TRUE(fx.session.FlagCommand());
        for (const TLiveStep& step : c.steps) {
            switch (step.Kind) {
            case K::Type:
                fx.Type(step.Line);
                break;
            case K::SwitchOn:
            case K::SwitchOff: {
                const QStringList before = LapColumn(fx.race, 1);
                const bool on = step.Kind == K::SwitchOn;
                const TLiveSwitch switched = fx.session.SwitchLiveMode(on, fx.settings);
                EXPECT_EQ(switched.LiveMode, on);
                EXPECT_EQ(switched.FlagCommand, on);
                EXPECT_EQ(switched.Rebuilt, on);
                // Built from the whole list, every line that is a passing; switched off, the chart stays.
                if (on)
                    EXPECT_EQ(switched.Passings,
                              static_cast<int>(fx.passingList.Text().count(QRegularExpression(
                                  QStringLiteral("^[0-9]+$"), QRegularExpression::MultilineOption))));
                else
                    EXPECT_EQ(LapColumn(fx.race, 1), before);
                break;
            }
            case K::SetOn:
            case K::SetOff:
                fx.session.SetLiveMode(step.Kind == K::SetOn);
                break;
            case K::Results:
                fx.session.DetermineResults(fx.settings);
                break;
            case K::NewRace:
                fx.race.New();
                break;
            }
        }
        EXPECT_EQ(fx.session.LiveMode(), c.live);
        EXPECT_EQ(fx.session.FlagCommand(), c.flagCommand);
        EXPECT_EQ(LapColumn(fx.race, 1), c.firstLap);
        EXPECT_EQ(HasResultColumn(fx.race), c.result);
        fx.session.Drop();
    }
}

TEST(RaceSession, AJournalOfTheFormerFormatIsStillRead) {
    const TRecoveryState state{"5\n7\n", {{"7", TDataRec{45000.25, 0, 1, 1}}}, 45000.2, 1234, "/tmp/avond.txt"};
    const std::optional<TRecoveryState> back = DecodeRecoveryState(EncodeRecoveryState(state));
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameState(*back, state));
}

// ---- Left-overs ----

TEST(RaceSession, ALeftoverIsFoundBeforeTheSlotIsClaimedAndGoesOnceRestored) {
    QTemporaryDir folder;
    const TRecoveryState state{"5\n7\n5\n", {}, 0, 1234, {}};
    {
        TRecoveryJournal crashed(folder.path());
        ASSERT_TRUE(crashed.Write(state));
    }
    TFixedClock clock{45000.5};
    TTextPassingList passingList;
    TFixedTextMeasure measure;
    TRace race{passingList, clock, kDutch, measure};
    TRaceSession session(race, clock);
    session.Start(folder.path());
    ASSERT_TRUE(session.Leftover());
    const QString leftover = session.Leftover()->Path;
    EXPECT_EQ(QFileInfo(leftover).fileName(), QString("recovery-1.kvr"));
    // Its slot stays its own: this run journals elsewhere.
    EXPECT_NE(session.JournalPath(), leftover);
    const TRaceRestored restored = session.RestoreLeftover();
    EXPECT_EQ(restored.Passings, 3);
    EXPECT_TRUE(session.Unsaved());
    EXPECT_TRUE(session.LiveMode());
    EXPECT_FALSE(session.Leftover());
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(SameState(*DecodeRecoveryState(FileBytes(session.JournalPath())), race.RecoveryState()));
    EXPECT_EQ(race.CircuitLength(), 1234);
    session.Drop();
}

// After a crash the race comes back as the operator left it: registration on from the race's own start, so the next
// passing gets its lap time; live entry as it was. Through the whole head and through appended change records.
TEST(RaceSession, ARestoredRaceKeepsRegistrationAndLiveEntry) {
    const struct {
        bool registering;
        bool live;
        bool whole; // the modes in the journal's head rather than in a record appended to it
        const char* nextLap;
    } cases[] = {// On from the first passing: 7 started the clock and comes round 126 s later.
                 {true, true, true, "7: 2:06.000"},
                 // Switched on after 12 (61 s in): the clock started then, 65 s before 7 comes round.
                 {true, true, false, "7: 1:05.000"},
                 {false, false, false, nullptr},
                 {true, false, true, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.registering) + std::to_string(c.live) + std::to_string(c.whole));
        TSessionFixture crashed;
        if (c.whole) {
            crashed.race.SwitchRegistration(c.registering);
            crashed.race.SetLiveMode(c.live);
        }
        crashed.Type("7");
        crashed.clock.Advance(61 * kSecond);
        crashed.Type("12");
        if (!c.whole) {
            crashed.race.SwitchRegistration(c.registering);
            crashed.race.SetLiveMode(c.live);
            crashed.session.Changed();
            ASSERT_TRUE(crashed.session.WritePending());
        }
        const TDateTime start = crashed.race.RaceStart();

        // The journal as the crash left it, found by the next run.
        QTemporaryDir next;
        ASSERT_TRUE(QFile::copy(crashed.Journal(), next.filePath("recovery-1.kvr")));
        TFixedClock clock{crashed.clock.Now() + 65 * kSecond};
        TTextPassingList passingList;
        TFixedTextMeasure measure;
        TRace race{passingList, clock, kDutch, measure};
        TRaceSession session(race, clock);
        session.Start(next.path());
        ASSERT_TRUE(session.Leftover());
        session.RestoreLeftover();
        EXPECT_EQ(race.Registering(), c.registering);
        EXPECT_EQ(session.LiveMode(), c.live);
        EXPECT_EQ(std::bit_cast<quint64>(race.RaceStart()), std::bit_cast<quint64>(start));
        if (c.nextLap) {
            passingList.Append(QStringLiteral("7\n"));
            const std::optional<TConfirmedLine> next = race.ConfirmLine(passingList.LineCount());
            ASSERT_TRUE(next);
            ASSERT_TRUE(next->Timing);
            EXPECT_EQ(next->Timing->LapTime, QString(c.nextLap));
        }
        session.Drop();
        crashed.session.Drop();
    }
}

TEST(RaceSession, ARaceKeptAsideIsNamedAndRemovedAfterAWeek) {
    QTemporaryDir folder;
    {
        TRecoveryJournal crashed(folder.path());
        ASSERT_TRUE(crashed.Write({"9\n", {}, 0, 1100, {}}));
    }
    // 15 June 2024, noon.
    TFixedClock clock{45458.5};
    TTextPassingList passingList;
    TFixedTextMeasure measure;
    TRace race{passingList, clock, kDutch, measure};
    {
        TRaceSession session(race, clock);
        session.Start(folder.path());
        ASSERT_TRUE(session.Leftover());
        const std::optional<QString> kept = session.KeepLeftoverAside();
        ASSERT_TRUE(kept);
        EXPECT_EQ(QFileInfo(*kept).fileName(), QString("recovery-aangehouden-20240615-120000.kvr"));
        EXPECT_EQ(DecodeRecoveryState(FileBytes(*kept))->PassingText, QString("9\n"));
        EXPECT_FALSE(session.Leftover());
    }
    const auto keptFiles = [&] {
        return QDir(folder.path()).entryList({"recovery-aangehouden-*"}, QDir::Files, QDir::Name);
    };
    PutFile(folder.filePath("recovery-aangehouden-20240601-080000.kvr"), "older");
    struct TCase {
        double daysLater;
        QStringList left;
    };
    const std::vector<TCase> cases = {
        {0, {"recovery-aangehouden-20240615-120000.kvr"}},
        {6.9, {"recovery-aangehouden-20240615-120000.kvr"}},
        {7.1, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.daysLater);
        TFixedClock later{45458.5 + c.daysLater};
        TRaceSession session(race, later);
        session.Start(folder.path());
        EXPECT_FALSE(session.Leftover());
        EXPECT_EQ(keptFiles(), c.left);
    }
    PutFile(folder.filePath("recovery-aangehouden-20240620-080000.kvr"), "kept");
    EXPECT_TRUE(TRaceSession::RemoveKeptAside(folder.filePath("recovery-aangehouden-20240620-080000.kvr")));
    EXPECT_TRUE(keptFiles().isEmpty());
}
