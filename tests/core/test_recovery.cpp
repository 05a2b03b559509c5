/*
 * Checks crash recovery end to end: the binary format that EncodeRecoveryState writes and
 * DecodeRecoveryState reads back, the TRecoveryJournal that keeps one slot file per run in a
 * folder, and the question shown before restoring. A file is a 16-byte head holding magic,
 * version, payload size and a CRC-32 of the payload, followed by a little-endian payload. Decoding
 * must refuse any file that is cut, lengthened or altered. A journal claims a numbered slot with a
 * lock file and rewrites its whole state on each Write, so the file holds the last state written;
 * Remove deletes it. At the next start FindOrphans gathers slot files whose lock no running
 * journal holds and holds them itself. Each candidate is then restored and dropped with
 * DiscardCandidate, or moved away with KeepAside.
 */
#include "files/Recovery.h"

#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include "TestFiles.h"
#include "model/DateTime.h"

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {
// Length of the head before the payload; Reseal and the layout tests rely on the size field at
// offset 8 and the checksum at offset 12.
constexpr qsizetype kHeadBytes = 16;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// 12 June 2024 14:30:05 as a date-time value.
const QDateTime kMoment(QDate(2024, 6, 12), QTime(14, 30, 5));
// Passed as the current moment to FindOrphans and KeepAside, which take the stamp of set-aside
// file names from it.
const TDateTime kNow = DateTimeFromQDateTime(kMoment);

// Hidden and system files are listed too and sorted by name, so a temporary or lock file left
// behind shows up in the comparison.
QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Compares bit patterns rather than values, so NaN equals itself and -0.0 differs from 0.0; ==
// treats both cases the other way.
bool SameDouble(double a, double b) {
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

bool SameRecord(const TDataRec& a, const TDataRec& b) {
    return SameDouble(a.PassTime, b.PassTime) && a.Reserved == b.Reserved && a.LineIndex == b.LineIndex &&
           a.LapNo == b.LapNo;
}

// Every field, unit for unit and bit for bit.
::testing::AssertionResult SameState(const TRecoveryState& a, const TRecoveryState& b) {
    if (a.PassingText != b.PassingText)
        return ::testing::AssertionFailure() << "passing text differs";
    if (a.FileName != b.FileName)
        return ::testing::AssertionFailure() << "file name differs";
    if (!SameDouble(a.RaceStart, b.RaceStart))
        return ::testing::AssertionFailure() << "race start " << a.RaceStart << " vs " << b.RaceStart;
    if (a.CircuitLength != b.CircuitLength)
        return ::testing::AssertionFailure() << "circuit length " << a.CircuitLength << " vs " << b.CircuitLength;
    if (a.EntryList != b.EntryList)
        return ::testing::AssertionFailure() << "entry list differs";
    // Sizes are checked first so the loop can index both lists by the same position.
    if (a.TimeList.size() != b.TimeList.size())
        return ::testing::AssertionFailure() << "entries " << a.TimeList.size() << " vs " << b.TimeList.size();
    for (size_t i = 0; i < a.TimeList.size(); ++i) {
        const TTimeEntry& x = a.TimeList[i];
        const TTimeEntry& y = b.TimeList[i];
        // An entry without a record must stay without one, and one with a record must match it
        // field by field, the time bit for bit.
        if (x.Text != y.Text || x.Record.has_value() != y.Record.has_value() ||
            (x.Record && !SameRecord(*x.Record, *y.Record)))
            return ::testing::AssertionFailure() << "entry " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

TRecoveryState FullState() {
    TRecoveryState state;
    // Seven lines, two of them flags in different case and one empty, leave four passings, the
    // count the killed-run test expects.
    state.PassingText = QStringLiteral("12\n7\nvlag\n\n12\nVLAG\n7\n");
    // The second time differs from the first only far behind the decimal point, and the last
    // record holds -0.0 and both ends of the 32-bit range. Any loss of precision or width
    // therefore shows up.
    state.TimeList = {{QStringLiteral("12"), TDataRec{45000.5, 0, 0, 1}},
                      {QStringLiteral("7"), TDataRec{45000.50001, 0, 1, 1}},
                      {QStringLiteral("vlag"), TDataRec{45000.6, 0, 2, 0}},
                      {QStringLiteral("12"), std::nullopt},
                      {QStringLiteral("7"), TDataRec{-0.0, -1, 2147483647, -2147483647 - 1}}};
    state.RaceStart = 45000.25;
    state.CircuitLength = 1650;
    state.FileName = QStringLiteral("/home/official/races/heat 1.txt");
    return state;
}

TRecoveryState StateWithEntryList() {
    TRecoveryState state = FullState();
    // The entry list is kept as raw bytes, byte order mark and UTF-8 included, and its presence
    // makes the encoder write version 2.
    state.EntryList = QByteArray("\xEF\xBB\xBFNr;Naam\r\n12;Ren\xC3\xA9\r\n7;Zeven\r\n");
    return state;
}

// A small state in a file that decodes, for tests about the files rather than the format.
TRecoveryState SmallState(const QString& passingText) {
    TRecoveryState state;
    state.PassingText = passingText;
    state.TimeList = {{QStringLiteral("1"), TDataRec{45000.5, 0, 0, 1}}};
    state.RaceStart = 45000.25;
    state.CircuitLength = 1200;
    return state;
}

// Payload size and checksum made to fit again after the payload was changed on purpose.
QByteArray Reseal(QByteArray bytes) {
    // The checksum covers only the bytes after the head, so a payload changed on purpose can be
    // made to pass it again; magic and version stay as they were.
    const QByteArrayView payload(bytes.constData() + kHeadBytes, bytes.size() - kHeadBytes);
    qToLittleEndian(static_cast<quint32>(payload.size()), bytes.data() + 8);
    qToLittleEndian(RecoveryChecksum(payload), bytes.data() + 12);
    return bytes;
}

// ---- Format ----

TEST(RecoveryChecksum, MatchesTheKnownCrc32Values) {
    // The empty input and the two strings give the well-known check values of the standard CRC-32,
    // so the checksum is that function and not a variant.
    EXPECT_EQ(RecoveryChecksum(""), 0u);
    EXPECT_EQ(RecoveryChecksum("123456789"), 0xCBF43926u);
    EXPECT_EQ(RecoveryChecksum("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(RecoveryFormat, LaysOutAStateByteForByte) {
    TRecoveryState state;
    state.PassingText = QStringLiteral("1\n");
    state.TimeList = {{QStringLiteral("1"), TDataRec{1.5, 0, 0, 1}}, {QStringLiteral("vlag"), std::nullopt}};
    state.RaceStart = 2.0;
    state.CircuitLength = 1500;
    state.FileName = QStringLiteral("a");
    // fromHex skips the spaces.
    const QByteArray expected = QByteArray::fromHex("4b56524a 01000000 46000000 b4dae1bb" // magic, version, size, CRC
                                                    "0000000000000040 dc050000" // race start 2.0, circuit length 1500
                                                    "01000000 6100"             // file name "a"
                                                    "02000000 31000a00"         // passing text "1\n"
                                                    "02000000"                  // two entries
                                                    "01 01000000 3100"          // "1" with a record:
                                                    "000000000000f83f 00000000 00000000 01000000" // 1.5, 0, 0, 1
                                                    "00 04000000 76006c0061006700");              // "vlag" without
    // The head's size 0x46 is the 70 payload bytes: 12 for race start and circuit length, 6 for
    // the file name, 8 for the passing text, 4 for the count, 27 for the entry with its record and
    // 13 for the one without. A string is a 32-bit count of UTF-16 units followed by the units,
    // all little-endian.
    EXPECT_EQ(EncodeRecoveryState(state).toHex(), expected.toHex());
}

struct TRoundTripCase {
    const char* Name;
    TRecoveryState State;
};

// Each case stresses a different part of the format: nothing at all, every field set, the
// version-2 entry list, text beyond ASCII, odd numbers, entries without records and a large list.
std::vector<TRoundTripCase> RoundTripCases() {
    std::vector<TRoundTripCase> cases;
    cases.push_back({"empty", TRecoveryState{}});
    cases.push_back({"full", FullState()});
    cases.push_back({"with an entry list", StateWithEntryList()});

    TRecoveryState nonAscii = FullState();
    // Strings are stored as raw UTF-16 units, so an accented letter, a surrogate pair and a lone
    // surrogate must all come back unchanged.
    nonAscii.PassingText = QString::fromUtf8("12\nvlag\nÉén\n\xF0\x9F\x8F\x81\n") + QChar(0xD800) + u'\n';
    nonAscii.TimeList.push_back({QString::fromUtf8("zürich-ß"), TDataRec{1, 2, 3, 4}});
    nonAscii.TimeList.push_back({QString(QChar(0xDFFF)), std::nullopt}); // a lone surrogate stays as it was
    nonAscii.FileName = QString::fromUtf8("C:/Wedstrijden/Räce – heat 2.txt");
    cases.push_back({"non-ASCII", nonAscii});

    TRecoveryState odd = FullState();
    odd.RaceStart = kNaN;
    // A negative circuit length and NaN or infinite times must be kept as given, neither refused
    // nor normalised.
    odd.CircuitLength = -1;
    odd.TimeList[0].Record->PassTime = -kInf;
    odd.TimeList[1].Record->PassTime = std::bit_cast<double>(quint64{0x7FF4000000000001}); // signalling NaN
    cases.push_back({"NaN and infinities", odd});

    TRecoveryState noRecords;
    noRecords.PassingText = QStringLiteral("5\n6");
    noRecords.TimeList = {{QStringLiteral("5"), std::nullopt}, {QString(), std::nullopt}};
    noRecords.RaceStart = kInf;
    cases.push_back({"entries without records", noRecords});

    TRecoveryState large;
    // A hundred thousand entries over forty start numbers, each with its own line index. The lap
    // grows every forty passings: 1 + i / 40 gives lap 1 for i up to 39 and lap 2 from i = 40.
    for (int i = 0; i < 100000; ++i) {
        const QString number = QString::number(1 + i % 40);
        large.PassingText += number + u'\n';
        large.TimeList.push_back({number, TDataRec{45000.5 + i * 1e-5, 0, i, 1 + i / 40}});
    }
    cases.push_back({"100,000 passings", large});
    return cases;
}

TEST(RecoveryFormat, RoundTripsEveryField) {
    for (const TRoundTripCase& c : RoundTripCases()) {
        SCOPED_TRACE(c.Name);
        // Even the empty state encodes to a head plus a payload, so no case may produce an empty
        // byte array.
        const QByteArray bytes = EncodeRecoveryState(c.State);
        ASSERT_FALSE(bytes.isEmpty());
        const std::optional<TRecoveryState> back = DecodeRecoveryState(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(SameState(*back, c.State));
    }
}

TEST(RecoveryFormat, RejectsEveryTruncationAndAnyExtension) {
    for (const TRecoveryState& state : {FullState(), StateWithEntryList()}) {
        const QByteArray bytes = EncodeRecoveryState(state);
        // Every prefix, from zero bytes to one short of the whole, must be refused, including the
        // bare 16-byte head.
        for (qsizetype size = 0; size < bytes.size(); ++size)
            EXPECT_FALSE(DecodeRecoveryState(bytes.first(size))) << "cut to " << size << " bytes";
        // A single trailing zero byte and a whole second copy must be refused as well.
        EXPECT_FALSE(DecodeRecoveryState(bytes + '\0'));
        EXPECT_FALSE(DecodeRecoveryState(bytes + bytes));
    }
}

TEST(RecoveryFormat, AnEntryListComesAfterTheEntriesInVersionTwo) {
    const QByteArray plain = EncodeRecoveryState(FullState());
    const QByteArray withList = EncodeRecoveryState(StateWithEntryList());
    // The version field at offset 4 is 1 without an entry list and 2 with one.
    EXPECT_EQ(qFromLittleEndian<quint32>(plain.constData() + 4), 1u);
    EXPECT_EQ(qFromLittleEndian<quint32>(withList.constData() + 4), 2u);
    // Past the header the payload of version 1, then the list's byte count and bytes.
    const QByteArray list = StateWithEntryList().EntryList;
    EXPECT_EQ(withList.mid(16, plain.size() - 16), plain.mid(16));
    // plain.size() is where the version-1 file ends, which in the version-2 file is the offset of
    // the list's 32-bit byte count.
    EXPECT_EQ(qFromLittleEndian<quint32>(withList.constData() + plain.size()), static_cast<quint32>(list.size()));
    EXPECT_EQ(withList.mid(plain.size() + 4), list);
}

// CRC-32 finds every error within 32 consecutive bits, so a single changed byte anywhere must be caught.
TEST(RecoveryFormat, RejectsEveryChangedByte) {
    // A fixed seed keeps the changed values the same on every run, so a failure can be repeated.
    std::mt19937 random(8);
    std::uniform_int_distribution<int> nonZero(1, 255);
    for (const TRecoveryState& state : {FullState(), StateWithEntryList()}) {
        const QByteArray bytes = EncodeRecoveryState(state);
        for (qsizetype at = 0; at < bytes.size(); ++at) {
            QByteArray changed = bytes;
            // XOR with a value from 1 to 255 always changes the byte; XOR with 0 would leave the
            // file valid.
            changed[at] = static_cast<char>(changed[at] ^ nonZero(random));
            EXPECT_FALSE(DecodeRecoveryState(changed)) << "byte " << at;
        }
    }
}

TEST(RecoveryFormat, RejectsRandomDamageWithoutCrashing) {
    const QByteArray bytes = EncodeRecoveryState(FullState());
    std::mt19937 random(1899);
    std::uniform_int_distribution<qsizetype> anyByte(0, bytes.size() - 1);
    std::uniform_int_distribution<int> nonZero(1, 255);
    std::uniform_int_distribution<int> flips(2, 12);
    // Each of 2000 rounds changes 2 to 12 random bytes, so the damage may be spread wider than one
    // burst, where the CRC alone gives no guarantee. The decoder must still refuse every such file
    // without crashing.
    for (int round = 0; round < 2000; ++round) {
        QByteArray changed = bytes;
        for (int n = flips(random); n > 0; --n)
            changed[anyByte(random)] ^= static_cast<char>(nonZero(random));
        if (changed == bytes)
            continue; // two flips of one byte can cancel out
        EXPECT_FALSE(DecodeRecoveryState(changed)) << "round " << round;
    }
}

// The checksum only guards against accidents; a file made to deceive must fail on its own terms.
struct THostileCase {
    const char* Name;
    std::function<QByteArray(QByteArray)> Damage; // gets a valid file, returns one that must be refused
};

TEST(RecoveryFormat, RejectsHostileFilesWithAValidChecksum) {
    // Offsets into the file of the small state below: head 16, race start 8, circuit length 4, then the
    // file name (4 + 2), the passing text (4 + 4), the entry count and the entries.
    TRecoveryState state;
    state.PassingText = QStringLiteral("1\n");
    state.TimeList = {{QStringLiteral("1"), TDataRec{1.5, 0, 0, 1}}};
    state.FileName = QStringLiteral("a");
    // Offsets for this state: 16 head + 8 race start + 4 circuit length puts the file name's count
    // at 28. Its one unit ends at 34, where the passing text's count starts. Its two units end at
    // 42, the entry count, and the first entry's record flag follows at 46.
    constexpr qsizetype kFileNameAt = 16 + 12;
    constexpr qsizetype kPassingAt = kFileNameAt + 6;
    constexpr qsizetype kCountAt = kPassingAt + 8;
    constexpr qsizetype kFlagAt = kCountAt + 4;
    // Takes the bytes by value, so each case damages its own copy of the valid file. It then
    // reseals the payload, so only the decoder's own checks can refuse it.
    const auto put32 = [](QByteArray bytes, qsizetype at, quint32 value) {
        qToLittleEndian(value, bytes.data() + at);
        return Reseal(bytes);
    };
    const std::vector<THostileCase> cases = {
        {"entry count near 2^32", [&](QByteArray b) { return put32(b, kCountAt, 0xFFFFFFFFu); }},
        {"entry count one too many", [&](QByteArray b) { return put32(b, kCountAt, 2); }},
        {"string length near 2^31", [&](QByteArray b) { return put32(b, kPassingAt, 0x7FFFFFFFu); }},
        {"string length past the end", [&](QByteArray b) { return put32(b, kFileNameAt, 1000); }},
        {"record flag 2",
         [&](QByteArray b) {
             // The flag byte is 1 for an entry with a record and 0 for one without; 2 is neither.
             b[kFlagAt] = 2;
             return Reseal(b);
         }},
        {"record flag dropped",
         [&](QByteArray b) {
             // With flag 0 the record's 20 bytes are not read as a record, so they are left over
             // after the last entry.
             b[kFlagAt] = 0;
             return Reseal(b);
         }},
        {"a byte after the last entry", [&](QByteArray b) { return Reseal(b + '\0'); }},
        {"last byte missing",
         [&](QByteArray b) {
             b.chop(1);
             return Reseal(b);
         }},
        {"unknown version",
         [&](QByteArray b) {
             // Version and magic sit in the head, outside the checksum, so no reseal is needed.
             // The payload still ends where a version-1 payload ends, with no entry-list count.
             qToLittleEndian(2u, b.data() + 4);
             return b;
         }},
        {"other magic",
         [&](QByteArray b) {
             b[0] = 'X';
             return b;
         }},
        {"payload size says more",
         [&](QByteArray b) {
             // The size field is set to the whole file's length, 16 more than the payload actually
             // has.
             qToLittleEndian(quint32(b.size()), b.data() + 8);
             return b;
         }},
    };
    const QByteArray valid = EncodeRecoveryState(state);
    ASSERT_TRUE(DecodeRecoveryState(valid));
    for (const THostileCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray hostile = c.Damage(valid);
        // Guards the cases themselves: a damage that changed nothing would pass this test for the
        // wrong reason.
        EXPECT_NE(hostile, valid);
        EXPECT_FALSE(DecodeRecoveryState(hostile));
    }
}

// ---- The journal ----

class RecoveryJournalTest : public ::testing::Test {
protected:
    // Each test gets a fresh empty folder, which is removed with everything in it when the fixture
    // ends.
    void SetUp() override { ASSERT_TRUE(temp_.isValid()); }
    QString Folder() const { return temp_.path(); }
    QString InFolder(const QString& name) const { return temp_.filePath(name); }

    QTemporaryDir temp_;
};

TEST_F(RecoveryJournalTest, WritesTheStateAtomicallyWithNothingElseLeft) {
    TRecoveryJournal journal(Folder());
    // The constructor claims the first free slot, 1 in an empty folder, but writes no state file
    // until the first Write.
    ASSERT_TRUE(journal.HasSlot());
    EXPECT_EQ(journal.FilePath(), InFolder("recovery-1.kvr"));
    EXPECT_FALSE(QFileInfo::exists(journal.FilePath()));

    ASSERT_TRUE(journal.Write(SmallState("1\n")));
    ASSERT_TRUE(journal.Write(FullState()));
    const std::optional<TRecoveryState> back = DecodeRecoveryState(FileBytes(journal.FilePath()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameState(*back, FullState()));
    // Two writes leave only the state file and the lock: no temporary file from the atomic
    // replacement remains.
    EXPECT_EQ(FolderEntries(Folder()), QStringList({"recovery-1.kvr", "recovery-1.lock"}));
}

TEST_F(RecoveryJournalTest, CreatesItsFolder) {
    const QString folder = InFolder("data/kalvitor");
    TRecoveryJournal journal(folder);
    ASSERT_TRUE(journal.HasSlot());
    // The missing folders of the nested path are made, so the slot can be claimed and written.
    EXPECT_TRUE(journal.Write(FullState()));
    EXPECT_TRUE(QFileInfo::exists(folder + "/recovery-1.kvr"));
}

TEST_F(RecoveryJournalTest, AFolderRemovedWhileRunningIsMadeAgain) {
    const QString folder = InFolder("data/kalvitor");
    TRecoveryJournal journal(folder);
    ASSERT_TRUE(journal.Write(SmallState("1\n")));
    ASSERT_TRUE(QDir(InFolder("data")).removeRecursively());
    // Write finds the folder gone, makes it again and claims the slot with a new lock before
    // writing.
    ASSERT_TRUE(journal.Write(FullState()));
    const std::optional<TRecoveryState> back = DecodeRecoveryState(FileBytes(journal.FilePath()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameState(*back, FullState()));
    // The slot is held again: a second journal takes another one.
    EXPECT_EQ(FolderEntries(folder), QStringList({"recovery-1.kvr", "recovery-1.lock"}));
    TRecoveryJournal second(folder);
    EXPECT_NE(second.FilePath(), journal.FilePath());
}

TEST_F(RecoveryJournalTest, ASlotTakenOverAfterTheFolderWentIsNeverShared) {
    const QString folder = InFolder("herstel");
    auto first = std::make_unique<TRecoveryJournal>(folder);
    ASSERT_TRUE(first->Write(SmallState("1\n")));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // Another run starts meanwhile and takes the first slot in the folder it makes again.
    TRecoveryJournal second(folder);
    ASSERT_TRUE(second.Write(SmallState("2\n")));
    ASSERT_EQ(second.FilePath(), folder + "/recovery-1.kvr");

    // The first journal's slot 1 now belongs to the second run, so this write must go to another
    // slot rather than over the second run's file.
    ASSERT_TRUE(first->Write(SmallState("1\n1\n")));
    EXPECT_NE(first->FilePath(), second.FilePath());
    EXPECT_EQ(DecodeRecoveryState(FileBytes(second.FilePath()))->PassingText, "2\n");
    EXPECT_EQ(DecodeRecoveryState(FileBytes(first->FilePath()))->PassingText, "1\n1\n");
    // The first run saves and ends: the second run's journal and lock stay.
    EXPECT_TRUE(first->Remove());
    first.reset();
    EXPECT_TRUE(QFileInfo::exists(second.FilePath()));
    EXPECT_TRUE(QFileInfo::exists(folder + "/recovery-1.lock"));
    // With the first journal removed and the second still holding its lock, nothing in the folder
    // counts as an orphan.
    EXPECT_TRUE(TRecoveryJournal::FindOrphans(folder, 46000).empty());
}

TEST_F(RecoveryJournalTest, ALockFileRemovedFromOutsideIsClaimedAgain) {
    TRecoveryJournal journal(Folder());
    ASSERT_TRUE(journal.Write(SmallState("1\n")));
    ASSERT_TRUE(QFile::remove(InFolder("recovery-1.lock")));
    // Its file is left behind, so the slot looks like a dead run's: the journal moves on to a slot of its own.
    ASSERT_TRUE(journal.Write(SmallState("2\n")));
    EXPECT_EQ(journal.FilePath(), InFolder("recovery-2.kvr"));
    EXPECT_TRUE(QFileInfo::exists(InFolder("recovery-2.lock")));
}

TEST_F(RecoveryJournalTest, WithoutAFolderItWritesNothing) {
    PutFile(InFolder("plain"), "not a folder");
    // A regular file stands where a folder is needed, so no slot can be claimed and both Write and
    // Remove report failure.
    TRecoveryJournal journal(InFolder("plain/sub"));
    EXPECT_FALSE(journal.HasSlot());
    EXPECT_FALSE(journal.Write(FullState()));
    EXPECT_FALSE(journal.Remove());
}

TEST_F(RecoveryJournalTest, TwoJournalsInOneFolderUseDifferentFiles) {
    TRecoveryJournal first(Folder());
    TRecoveryJournal second(Folder());
    ASSERT_TRUE(first.HasSlot());
    ASSERT_TRUE(second.HasSlot());
    // Each journal holds its own lock, so the second skips slot 1 and the two never write to one
    // file.
    EXPECT_NE(first.FilePath(), second.FilePath());
    ASSERT_TRUE(first.Write(SmallState("1\n")));
    ASSERT_TRUE(second.Write(SmallState("2\n")));
    EXPECT_EQ(DecodeRecoveryState(FileBytes(first.FilePath()))->PassingText, "1\n");
    EXPECT_EQ(DecodeRecoveryState(FileBytes(second.FilePath()))->PassingText, "2\n");
}

TEST_F(RecoveryJournalTest, RemoveDeletesOnlyItsOwnFile) {
    TRecoveryJournal first(Folder());
    TRecoveryJournal second(Folder());
    ASSERT_TRUE(first.Write(SmallState("1\n")));
    ASSERT_TRUE(second.Write(SmallState("2\n")));
    PutFile(InFolder("heat1.txt"), "1\r\n");

    EXPECT_TRUE(first.Remove());
    EXPECT_FALSE(QFileInfo::exists(first.FilePath()));
    EXPECT_TRUE(QFileInfo::exists(second.FilePath()));
    EXPECT_TRUE(QFileInfo::exists(InFolder("heat1.txt")));
    EXPECT_TRUE(first.Remove()); // nothing left to remove is no failure

    // The slot stays this run's: a later change is journalled again in the same file.
    ASSERT_TRUE(first.Write(SmallState("3\n")));
    EXPECT_EQ(DecodeRecoveryState(FileBytes(first.FilePath()))->PassingText, "3\n");
}

TEST_F(RecoveryJournalTest, ALiveJournalsFileIsNoOrphan) {
    TRecoveryJournal journal(Folder());
    ASSERT_TRUE(journal.Write(FullState()));
    // FindOrphans skips a slot whose lock a running journal holds and leaves its file in place.
    EXPECT_TRUE(TRecoveryJournal::FindOrphans(Folder(), kNow).empty());
    EXPECT_TRUE(QFileInfo::exists(journal.FilePath()));
}

// A run that ended without Remove(), because something was left unsaved, is offered at the next start.
TEST_F(RecoveryJournalTest, AnEndedJournalWithoutRemoveLeavesAnOrphan) {
    QString path;
    {
        TRecoveryJournal journal(Folder());
        ASSERT_TRUE(journal.Write(FullState()));
        // Leaving the scope without Remove ends the journal but keeps its state file.
        path = journal.FilePath();
    }
    std::vector<TRecoveryCandidate> orphans = TRecoveryJournal::FindOrphans(Folder(), kNow);
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].Path, path);
    EXPECT_TRUE(SameState(orphans[0].State, FullState()));
}

TEST_F(RecoveryJournalTest, ARemovedJournalLeavesNoOrphan) {
    {
        TRecoveryJournal journal(Folder());
        ASSERT_TRUE(journal.Write(FullState()));
        ASSERT_TRUE(journal.Remove());
    }
    EXPECT_TRUE(TRecoveryJournal::FindOrphans(Folder(), kNow).empty());
    // Remove and the end of the journal together leave the folder empty, lock file included.
    EXPECT_TRUE(FolderEntries(Folder()).isEmpty());
}

#ifdef Q_OS_UNIX
// The process really dies by SIGKILL: no destructor runs and its lock file stays behind.
TEST_F(RecoveryJournalTest, AKilledRunsFileBecomesAnOrphan) {
    GTEST_FLAG_SET(death_test_style, "fast"); // forked: the child sees this test's folder
    const QString folder = Folder();
    // The child claims slot 1, writes and kills itself. _Exit(3) is reached only if the write
    // failed, and then the expected signal check fails.
    EXPECT_EXIT(
        {
            TRecoveryJournal journal(folder);
            if (journal.Write(FullState()))
                std::raise(SIGKILL);
            std::_Exit(3);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // The lock file still exists, yet FindOrphans below offers the slot: a slot counts as live
    // only while its lock is held, not merely while the lock file exists.
    ASSERT_TRUE(QFileInfo::exists(InFolder("recovery-1.lock")));

    std::vector<TRecoveryCandidate> orphans = TRecoveryJournal::FindOrphans(folder, kNow);
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].Path, InFolder("recovery-1.kvr"));
    EXPECT_TRUE(SameState(orphans[0].State, FullState()));
    EXPECT_EQ(orphans[0].PassingCount, 4);
}

// Killed at random moments while it rewrites its file: what is left is always one whole state.
TEST_F(RecoveryJournalTest, AKillDuringWritesLeavesTheOldOrTheNewState) {
    TRecoveryState a = FullState();
    TRecoveryState b = SmallState("1\n2\n3\n");
    // 3000 extra entries make b's file large, so a write takes long enough for the random kill to
    // land in the middle of one.
    for (int i = 0; i < 3000; ++i)
        b.TimeList.push_back({QString::number(i), TDataRec{45000.0 + i, 0, i, 1}});
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        // The pipe tells the parent that the first state is on disk, so every kill comes after at
        // least one complete write.
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            TRecoveryJournal journal(Folder());
            if (!journal.Write(a) || ::write(ready[1], "x", 1) != 1)
                ::_exit(3);
            // The child alternates between the two states until it is killed. A failing write ends
            // it with 4, which the WIFSIGNALED check below catches.
            for (bool useB = true;; useB = !useB)
                if (!journal.Write(useB ? b : a))
                    ::_exit(4);
        }
        ::close(ready[1]);
        char signal = 0;
        // read returns 0 if the child exited before writing to the pipe, because the parent
        // already closed its own write end.
        const bool childWrote = ::read(ready[0], &signal, 1) == 1;
        ::close(ready[0]);
        if (childWrote)
            ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // The child is reaped before any assertion can end the round, so no process is left
        // running.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(childWrote) << "the child could not write its first state";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped writing by itself";

        std::vector<TRecoveryCandidate> orphans = TRecoveryJournal::FindOrphans(Folder(), kNow);
        ASSERT_EQ(orphans.size(), 1u);
        EXPECT_TRUE(SameState(orphans[0].State, a) || SameState(orphans[0].State, b));
        // Discarding the candidate removes its state and lock, so the next round starts again from
        // an empty folder at slot 1.
        ASSERT_TRUE(TRecoveryJournal::DiscardCandidate(orphans[0]));
    }
    EXPECT_FALSE(QFileInfo::exists(InFolder("recovery-1.kvr")));
}
#endif

TEST_F(RecoveryJournalTest, ANewJournalLeavesALeftoverToBeOffered) {
    PutFile(InFolder("recovery-1.kvr"), EncodeRecoveryState(SmallState("8\n")));
    TRecoveryJournal journal(Folder());
    ASSERT_TRUE(journal.HasSlot());
    // An unlocked leftover in slot 1 is not reused; the journal takes slot 2 and leaves slot 1 for
    // FindOrphans.
    EXPECT_EQ(journal.FilePath(), InFolder("recovery-2.kvr"));
    ASSERT_TRUE(journal.Write(SmallState("9\n")));

    std::vector<TRecoveryCandidate> orphans = TRecoveryJournal::FindOrphans(Folder(), kNow);
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].Path, InFolder("recovery-1.kvr"));
    EXPECT_EQ(orphans[0].State.PassingText, "8\n");
}

TEST_F(RecoveryJournalTest, AnOfferedCandidateIsHeldUntilItIsDealtWith) {
    PutFile(InFolder("recovery-1.kvr"), EncodeRecoveryState(SmallState("8\n")));
    std::vector<TRecoveryCandidate> orphans = TRecoveryJournal::FindOrphans(Folder(), kNow);
    ASSERT_EQ(orphans.size(), 1u);

    // A second copy starting meanwhile neither offers it nor takes its slot.
    EXPECT_TRUE(TRecoveryJournal::FindOrphans(Folder(), kNow).empty());
    {
        TRecoveryJournal other(Folder());
        // Slot 1 is held by the candidate, so the other journal takes slot 2.
        EXPECT_EQ(other.FilePath(), InFolder("recovery-2.kvr"));
    }

    // Restored: this run's own journal has the state, then the candidate goes.
    TRecoveryJournal journal(Folder());
    // Writing the restored state into this run's journal before discarding keeps it on disk in at
    // least one file at every moment.
    ASSERT_TRUE(journal.Write(orphans[0].State));
    ASSERT_TRUE(TRecoveryJournal::DiscardCandidate(orphans[0]));
    EXPECT_FALSE(QFileInfo::exists(InFolder("recovery-1.kvr")));
    EXPECT_FALSE(QFileInfo::exists(InFolder("recovery-1.lock")));
    EXPECT_TRUE(TRecoveryJournal::FindOrphans(Folder(), kNow).empty());
    EXPECT_TRUE(SameState(*DecodeRecoveryState(FileBytes(journal.FilePath())), SmallState("8\n")));
}

TEST_F(RecoveryJournalTest, OrphansComeNewestFirst) {
    const std::vector<std::pair<QString, int>> files = {
        {"recovery-1.kvr", 0}, {"recovery-2.kvr", 2}, {"recovery-7.kvr", 1}};
    for (const auto& [name, minutes] : files) {
        // Each file's passing text is its own name, so the order can be read from the decoded
        // states.
        PutFile(InFolder(name), EncodeRecoveryState(SmallState(name)));
        QFile file(InFolder(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(kMoment.addSecs(60 * minutes), QFileDevice::FileModificationTime));
    }
    const std::vector<TRecoveryCandidate> orphans = TRecoveryJournal::FindOrphans(Folder(), kNow);
    ASSERT_EQ(orphans.size(), 3u);
    EXPECT_EQ(orphans[0].State.PassingText, "recovery-2.kvr");
    EXPECT_EQ(orphans[1].State.PassingText, "recovery-7.kvr");
    EXPECT_EQ(orphans[2].State.PassingText, "recovery-1.kvr");
}

TEST_F(RecoveryJournalTest, OnlySlotFilesAreOffered) {
    const QByteArray valid = EncodeRecoveryState(SmallState("8\n"));
    // Only names of the form recovery-<number>.kvr, with a number from 1 and no leading zero,
    // count as slots. Kept, misnumbered, temporary and other files are ignored.
    for (const char* name : {"recovery-aangehouden-20240612-143005.kvr", "recovery-0.kvr", "recovery-01.kvr",
                             "recovery-1.kvr.tmp", "other-1.kvr", "recovery-x.kvr"})
        PutFile(InFolder(name), valid);
    const QStringList before = FolderEntries(Folder());
    EXPECT_TRUE(TRecoveryJournal::FindOrphans(Folder(), kNow).empty());
    // Files that are not slots are neither offered nor renamed, moved or deleted.
    EXPECT_EQ(FolderEntries(Folder()), before);
}

TEST_F(RecoveryJournalTest, DamagedFilesAreSetAsideAndNeverOffered) {
    const QByteArray valid = EncodeRecoveryState(FullState());
    const QByteArray torn = valid.first(valid.size() / 2);
    const QByteArray garbage("not a recovery file at all");
    PutFile(InFolder("recovery-3.kvr"), torn);
    PutFile(InFolder("recovery-4.kvr"), garbage);
    PutFile(InFolder("recovery-5.kvr"), valid);

    const std::vector<TRecoveryCandidate> orphans = TRecoveryJournal::FindOrphans(Folder(), kNow);
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].Path, InFolder("recovery-5.kvr"));
    EXPECT_FALSE(QFileInfo::exists(InFolder("recovery-3.kvr")));
    EXPECT_FALSE(QFileInfo::exists(InFolder("recovery-4.kvr")));
    // Files that do not decode are renamed with a stamp taken from the now argument, and a second
    // one in the same second gets "-2".
    const QByteArray first = FileBytes(InFolder("recovery-beschadigd-20240612-143005.kvr"));
    const QByteArray second = FileBytes(InFolder("recovery-beschadigd-20240612-143005-2.kvr"));
    EXPECT_EQ(first, torn); // names follow the order the folder lists them in
    EXPECT_EQ(second, garbage);
}

// Earlier versions journaled the empty race at start; such a left-over is removed, not offered. Anything typed, timed,
// named or decided is offered.
TEST_F(RecoveryJournalTest, ALeftoverOfAnEmptyRaceIsNotOffered) {
    struct TCase {
        const char* name;
        TRecoveryState state;
        bool offered;
    };
    const auto typed = [](const char* text) {
        TRecoveryState state;
        state.PassingText = QString::fromLatin1(text);
        return state;
    };
    TRecoveryState withList;
    withList.EntryList = QByteArray("Nr;Naam\r\n7;Zeven\r\n");
    withList.CircuitLength = 1500;
    TRecoveryState named;
    named.FileName = QStringLiteral("/tmp/avond.txt");
    TRecoveryState timed;
    timed.TimeList = {{QStringLiteral("7"), std::nullopt}};
    TRecoveryState decided;
    decided.Status = QByteArray("Nr;Status;Plaatsen;Ronden;Seconden\r\n7;DSQ;;;\r\n");
    // Blank lines, spaces included, and an entry list with a circuit length do not count as
    // content. One passing, a flag, a file name, a time entry or a decision does.
    const std::vector<TCase> cases = {
        {"empty", TRecoveryState{}, false},      {"empty lines", typed("\n \n"), false},
        {"an entry list only", withList, false}, {"one passing", typed("7\n"), true},
        {"a flag", typed("vlag\n"), true},       {"a file name", named, true},
        {"a time entry", timed, true},           {"a decision", decided, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // As the previous version wrote it (which had no decisions), and as this one does.
        std::vector<QByteArray> files = {EncodeJournalHead(c.state)};
        // A state with a decision is written only through EncodeJournalHead.
        if (c.state.Status.isEmpty())
            files.push_back(EncodeRecoveryState(c.state));
        for (const QByteArray& bytes : files) {
            PutFile(InFolder("recovery-2.kvr"), bytes);
            const std::vector<TRecoveryCandidate> orphans = TRecoveryJournal::FindOrphans(Folder(), kNow);
            EXPECT_EQ(orphans.size(), c.offered ? 1u : 0u);
            // An empty leftover is deleted, while an offered one stays until it is dealt with.
            EXPECT_EQ(QFileInfo::exists(InFolder("recovery-2.kvr")), c.offered);
            QFile::remove(InFolder("recovery-2.kvr"));
        }
    }
}

TEST_F(RecoveryJournalTest, KeepAsideKeepsTheBytesUnderADatedName) {
    const QByteArray bytes = EncodeRecoveryState(FullState());
    PutFile(InFolder("recovery-1.kvr"), bytes);
    PutFile(InFolder("recovery-2.kvr"), bytes);
    std::vector<TRecoveryCandidate> orphans = TRecoveryJournal::FindOrphans(Folder(), kNow);
    ASSERT_EQ(orphans.size(), 2u);

    // KeepAside renames the file with a stamp from the now argument, points the candidate at the
    // new path and frees the slot.
    const std::optional<QString> kept = TRecoveryJournal::KeepAside(orphans[0], kNow);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, InFolder("recovery-aangehouden-20240612-143005.kvr"));
    EXPECT_EQ(orphans[0].Path, *kept);
    EXPECT_EQ(FileBytes(*kept), bytes);
    // The same second again does not replace the first one kept.
    const std::optional<QString> keptToo = TRecoveryJournal::KeepAside(orphans[1], kNow);
    ASSERT_TRUE(keptToo);
    EXPECT_EQ(*keptToo, InFolder("recovery-aangehouden-20240612-143005-2.kvr"));
    EXPECT_EQ(FileBytes(*kept), bytes);
    EXPECT_EQ(FileBytes(*keptToo), bytes);

    EXPECT_FALSE(QFileInfo::exists(InFolder("recovery-1.kvr")));
    EXPECT_FALSE(QFileInfo::exists(InFolder("recovery-2.kvr")));
    EXPECT_TRUE(TRecoveryJournal::FindOrphans(Folder(), kNow).empty());
    // The slots are free again.
    TRecoveryJournal journal(Folder());
    // With both leftovers moved away, a new journal claims slot 1 again.
    EXPECT_EQ(journal.FilePath(), InFolder("recovery-1.kvr"));
}

// ---- The question ----

TEST(RestorePrompt, FillsInTheCountAndTheMoment) {
    // The Dutch locale gives the day-month-year order and the 24-hour clock in the prompt.
    const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    struct TCase {
        qsizetype Count;
        QDateTime Moment;
        const char* Expected;
    };
    // A moment at 59 seconds shows only its minute, without rounding up. The count is printed
    // without grouping separators, even at 12345.
    const std::vector<TCase> cases = {
        {0, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 59)),
         "Er is een wedstrijd gevonden die niet is bewaard (0 doorkomsten, laatste wijziging 02-01-2024 03:04). "
         "Herstellen?"},
        {12345, kMoment,
         "Er is een wedstrijd gevonden die niet is bewaard (12345 doorkomsten, laatste wijziging 12-06-2024 14:30). "
         "Herstellen?"},
    };
    for (const TCase& c : cases) {
        TRecoveryCandidate candidate;
        candidate.PassingCount = c.Count;
        candidate.LastModified = c.Moment;
        EXPECT_EQ(RestorePrompt(candidate, dutch).toStdString(), c.Expected);
    }
}

// Flags and empty lines are no passings; the moment is the file's.
TEST_F(RecoveryJournalTest, PromptForAFoundFileCountsPassingsAndShowsItsTime) {
    struct TCase {
        const char* Text;
        qsizetype Passings;
    };
    // Only an exact "vlag", in any letter case, is a flag, so "vlagg" and "vla" count as passings.
    // A last line without a newline counts, a CRLF line counts once and " 3" counts, which gives 4
    // for the fifth case.
    const std::vector<TCase> cases = {
        {"", 0},
        {"\n", 0},
        {"12", 1},
        {"12\n", 1},
        {"12\n\n7\nvlag\nVlag\n12\r\n 3\n", 4},
        {"vlag\nVLAG\n", 0},
        {"vlagg\nvla\n", 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const QString path = InFolder("recovery-1.kvr");
        PutFile(path, EncodeRecoveryState(SmallState(QString::fromUtf8(c.Text))));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // The modification time is set after writing, so the moment the prompt must show is
            // known in advance.
            ASSERT_TRUE(file.setFileTime(kMoment, QFileDevice::FileModificationTime));
        }
        std::vector<TRecoveryCandidate> orphans = TRecoveryJournal::FindOrphans(Folder(), kNow);
        ASSERT_EQ(orphans.size(), 1u);
        EXPECT_EQ(orphans[0].PassingCount, c.Passings);
        EXPECT_EQ(orphans[0].LastModified, kMoment);
        EXPECT_EQ(RestorePrompt(orphans[0], QLocale(QLocale::Dutch, QLocale::Netherlands)),
                  QStringLiteral("Er is een wedstrijd gevonden die niet is bewaard (%1 doorkomsten, laatste wijziging "
                                 "12-06-2024 14:30). Herstellen?")
                      .arg(c.Passings));
        // Discarding between cases frees slot 1, so the next case's file is found alone.
        ASSERT_TRUE(TRecoveryJournal::DiscardCandidate(orphans[0]));
    }
}
} // namespace
