/*
 * Tests reading and writing a race kept as a passing-list text file plus two companions: a ".tmn"
 * file with one entry name per line and a binary ".tim" file with a head and a fixed-size time
 * record per entry. Golden cases come from the data folder. Each case is dumped by the helpers
 * below into a text form and compared with its expected.txt, and cases carrying a roundtrip marker
 * must also write back byte for byte. The other tests check several things: companion naming, the
 * Windows-1252 text encodings with CRLF breaks, the record layout and how partial ".tim" files
 * decode, and which faults WriteRaceFile and ReadRaceFile report and what they leave on disk when
 * a folder blocks a file, a write stops halfway or a companion cannot be read.
 */
#include "files/RaceFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "TestFiles.h"
#include "files/Win1252.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {
// Each subfolder here is one golden case holding race.txt and expected.txt, and for round-trip
// cases also a roundtrip marker and whichever companions the writer must reproduce.
const QString kRaces = QStringLiteral(KALVITOR_TEST_DATA "/races");

// A folder that cannot simply be replaced by a file of the same name.
void PutBlockingFolder(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(path));
    // The file inside keeps the folder from being empty, so removing it as an empty directory
    // fails too and the blocking stays in place.
    PutFile(path + "/keep", "x");
}

// Spaces only group the digits.
QByteArray Hex(const char* hex) {
    // fromHex skips characters that are not hex digits, which is why the spaced groups below can
    // mark field boundaries without changing the bytes.
    return QByteArray::fromHex(hex);
}

// Arguments follow the TDataRec field order used by aggregate initialisation: PassTime, Reserved,
// LineIndex, LapNo.
TDataRec Rec(double passTime, qint32 reserved, qint32 line, qint32 lap) {
    return {passTime, reserved, line, lap};
}

bool SameRecord(const TDataRec& a, const TDataRec& b) {
    // PassTime is compared by bit pattern, so NaNs with different payloads or signs are told apart
    // and 0.0 differs from -0.0. Plain == would call every NaN unequal, even to itself.
    return std::bit_cast<quint64>(a.PassTime) == std::bit_cast<quint64>(b.PassTime) && a.Reserved == b.Reserved &&
           a.LineIndex == b.LineIndex && a.LapNo == b.LapNo;
}

// ---- The dump the golden cases are written in (see races/make_cases.py) ----

std::string CodePoint(char16_t u) {
    char text[16];
    std::snprintf(text, sizeof text, "\\u{%04X}", static_cast<unsigned>(u));
    return text;
}

std::string Escape(const QString& text) {
    std::string out = "\"";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'"')
            out += {'\\', static_cast<char>(u)};
        else if (u == u'\n' || u == u'\r' || u == u'\t')
            out += u == u'\n' ? "\\n" : u == u'\r' ? "\\r" : "\\t";
        else if (u >= 0x20 && u < 0x7F)
            out += static_cast<char>(u);
        else
            out += CodePoint(u);
    }
    return out + "\"";
}

std::string Number(double value) {
    char text[64];
    // %.17g prints enough digits for any finite double to read back to the same value, e.g.
    // 45123.25 dumps as 45123.25.
    if (std::isfinite(value))
        std::snprintf(text, sizeof text, "%.17g", value);
    else
        std::snprintf(text, sizeof text, "bits:%016llx",
                      static_cast<unsigned long long>(std::bit_cast<quint64>(value)));
    return text;
}

std::string FaultName(TFileFault fault) {
    // These words are what the expected.txt files contain, so renaming one breaks every golden
    // case that shows that fault.
    switch (fault) {
    case TFileFault::None:
        return "ok";
    case TFileFault::Open:
        return "open";
    case TFileFault::Read:
        return "read";
    case TFileFault::TooLarge:
        return "too-large";
    case TFileFault::CutShort:
        return "cut-short";
    case TFileFault::Write:
        return "write";
    case TFileFault::Remove:
        return "remove";
    case TFileFault::NameClash:
        return "name-clash";
    case TFileFault::SetAside:
        return "set-aside";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

std::string Entry(const TTimeEntry& entry) {
    std::string line = "entry: " + Escape(entry.Text);
    // An entry without a time record ends in "-". One with a record lists PassTime, Reserved,
    // LineIndex and LapNo separated by spaces.
    if (!entry.Record)
        return line + " -\n";
    const TDataRec& r = *entry.Record;
    return line + " " + Number(r.PassTime) + " " + std::to_string(r.Reserved) + " " + std::to_string(r.LineIndex) +
           " " + std::to_string(r.LapNo) + "\n";
}

// Builds the whole text that expected.txt must equal: three file outcomes, the passing text,
// whether names were present, the optional race start and circuit length ("-" when absent), then
// one line per entry. Any change to the order or wording invalidates every golden file.
std::string Dump(const TRaceRead& race) {
    std::string out = "passing: " + FaultName(race.PassingFile.Fault) + "\n";
    out += "text: " + Escape(race.PassingText) + "\n";
    out += "names: " + FaultName(race.TimeNamesFile.Fault) + "\n";
    out += std::string("has-names: ") + (race.HasTimeNames ? "yes" : "no") + "\n";
    out += "records: " + FaultName(race.TimeRecordsFile.Fault) + "\n";
    out += "race-start: " + (race.RaceStart ? Number(*race.RaceStart) : "-") + "\n";
    out += "circuit-length: " + (race.CircuitLength ? std::to_string(*race.CircuitLength) : "-") + "\n";
    for (const TTimeEntry& entry : race.TimeList)
        out += Entry(entry);
    return out;
}

// Case folders; with `soundOnly` just those marked as being in the form the program writes.
std::vector<std::string> GoldenCases(bool soundOnly) {
    std::vector<std::string> names;
    // QDir::Name sorts the folders, giving a stable order of generated test names.
    for (const QString& name : QDir(kRaces).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (!soundOnly || QFileInfo::exists(kRaces + "/" + name + "/roundtrip"))
            names.push_back(name.toStdString());
    return names;
}

// Test parameter names may only hold letters, digits and underscores, so the dashes in folder
// names are turned into underscores. Other characters are left as they are.
std::string TestName(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}
} // namespace

// ---- Golden cases ----

class GoldenRace : public testing::TestWithParam<std::string> {
protected:
    QString Folder() const { return kRaces + "/" + QString::fromStdString(GetParam()); }
};

TEST_P(GoldenRace, ReadsAsExpected) {
    const TRaceRead race = ReadRaceFile(Folder() + "/race.txt");
    // The whole dump is compared as one string, so a mismatch shows every differing line at once.
    EXPECT_EQ(Dump(race), FileBytes(Folder() + "/expected.txt").toStdString());
}

INSTANTIATE_TEST_SUITE_P(Races, GoldenRace, testing::ValuesIn(GoldenCases(false)), TestName);

using SoundGoldenRace = GoldenRace;

TEST_P(SoundGoldenRace, WritesBackByteForByte) {
    const TRaceRead race = ReadRaceFile(Folder() + "/race.txt");
    // Only cases that read without fault are written back. Otherwise the written files could not
    // match the case's files.
    ASSERT_TRUE(race.Ok());
    QTemporaryDir dir;
    const TRaceWrite written = WriteRaceFile(dir.filePath("race.txt"), race.PassingText, race.TimeList,
                                             race.RaceStart.value_or(0), race.CircuitLength.value_or(0));
    ASSERT_TRUE(written.Ok() && written.TimeRecordsFile.Ok());
    for (const char* name : {"race.txt", "race.tmn", "race.tim"}) {
        const QString original = Folder() + "/" + name;
        // Existence must match in both directions: the writer may neither create a companion the
        // case lacks nor leave out one it has.
        ASSERT_EQ(QFileInfo::exists(dir.filePath(name)), QFileInfo::exists(original)) << name;
        if (QFileInfo::exists(original)) {
            EXPECT_EQ(FileBytes(dir.filePath(name)), FileBytes(original)) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Races, SoundGoldenRace, testing::ValuesIn(GoldenCases(true)), TestName);

TEST(GoldenRaces, AreAllThere) {
    // Lower bounds on the case count catch a wrong data folder, which would otherwise leave both
    // parameterised suites silently empty.
    EXPECT_GE(GoldenCases(false).size(), 19u) << "test data folder: " << kRaces.toStdString();
    EXPECT_GE(GoldenCases(true).size(), 7u);
}

// ---- Names ----

TEST(CompanionFileName, ReplacesOrAppendsTheExtension) {
    // Only the last dot in the last path component starts an extension. A dot in a folder name or
    // a hidden file's leading dot does not count, and a bare trailing dot is an empty extension
    // that is replaced.
    struct Case {
        const char* path;
        const char* names;
    } cases[] = {
        {"race", "race.tmn"},
        {"race.txt", "race.tmn"},
        {"race.lst", "race.tmn"},
        {"a.b.txt", "a.b.tmn"},
        {"/data/2024.05/race", "/data/2024.05/race.tmn"},
        {"/data/2024.05/race.txt", "/data/2024.05/race.tmn"},
        {"/data/.race", "/data/.race.tmn"}, // a hidden file's dot starts no extension
        {".race.txt", ".race.tmn"},
        {"race.", "race.tmn"},
        {"/data/", "/data/.tmn"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompanionFileName(c.path, kTimeNamesExtension), QString(c.names)) << c.path;
        // The same table serves the ".tim" companion by swapping the extension in the expected
        // name.
        QString records = c.names;
        records.replace(".tmn", ".tim");
        EXPECT_EQ(CompanionFileName(c.path, kTimeRecordsExtension), records) << c.path;
    }
}

#ifndef Q_OS_WIN
TEST(CompanionFileName, BackslashIsPartOfTheNameWhereTheSystemSaysSo) {
    // Off Windows the backslash is an ordinary name character, so the last component is
    // "a\b.c\race". Its last dot starts the extension ".c\race", and replacing that gives
    // "/d/a\b.tmn".
    EXPECT_EQ(CompanionFileName("/d/a\\b.c\\race", kTimeNamesExtension), QString("/d/a\\b.tmn"));
}
#endif

TEST(AddDefaultExtension, OnlyWhenThereIsNone) {
    struct Case {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"race", "race.txt"},
        {"race.lst", "race.lst"},
        {"race.txt", "race.txt"},
        {"a.b.c", "a.b.c"},
        {"/d/2024.05/race", "/d/2024.05/race.txt"},
        {"/d/.race", "/d/.race.txt"},
        {"/d/race.", "/d/race."},
    };
    // ".txt" is added only when the last component has no extension. A trailing dot counts as one
    // here ("race." is kept), unlike in CompanionFileName, while a hidden file's leading dot still
    // does not.
    for (const Case& c : cases)
        EXPECT_EQ(AddDefaultExtension(c.chosen), QString(c.saved)) << c.chosen;
}

// ---- Passing-list format ----

TEST(PassingText, EncodesWithCrLfAndAFinalBreakOnlyWhenThere) {
    // Encoding turns every LF and every lone CR into CRLF, and keeps an existing CRLF as one
    // break. A final break is written only when the text has one. Characters outside Windows-1252,
    // such as the snowman, become '?'.
    struct Case {
        QString memo;
        QByteArray bytes;
    } cases[] = {
        {"", ""},
        {"12", "12"},
        {"12\n", "12\r\n"},
        {"12\n7", "12\r\n7"},
        {"\n\n", "\r\n\r\n"},
        {"12\r\n7\r3", "12\r\n7\r\n3"},
        {QString::fromUtf8("é€Š"), "\xe9\x80\x8a"},
        {QString::fromUtf8("☃\n"), "?\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodePassingText(c.memo), c.bytes) << c.memo.toStdString();
}

// CRLF, lone LF and lone CR each count as one break, so "\r\r\n" is two breaks (CR, then CRLF) and
// "\n\r" is also two. A byte with no Windows-1252 character decodes to the code point of the same
// number.
TEST(PassingText, DecodesEveryLineBreakToNewline) {
    struct Case {
        QByteArray bytes;
        QString memo;
    } cases[] = {
        {"", ""},
        {"12", "12"},
        {"12\r\n", "12\n"},
        {"1\r\n2\n3\r4", "1\n2\n3\n4"},
        {"1\r\r\n2", "1\n\n2"},
        {"1\n\r2", "1\n\n2"},
        {"\r", "\n"},
        {"\x80\x81", QString::fromUtf8("€") + QChar(0x81)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodePassingText(c.bytes), c.memo) << c.bytes.toHex().toStdString();
}

TEST(PassingText, EveryByteButLineBreaksRoundTrips) {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes += static_cast<char>(b);
    // Two copies of every byte except CR and LF, joined by one CRLF. Encode(Decode(x)) must return
    // x exactly, so both directions must be exact inverses on every non-break byte. CRLF is the
    // form encoding writes, so it survives too.
    bytes += "\r\n" + bytes;
    EXPECT_EQ(EncodePassingText(DecodePassingText(bytes)), bytes);
}

// ---- ".tmn" format ----

TEST(TimeNames, OneLineEachWithCrLf) {
    // An empty list gives no bytes at all, not even a line break.
    EXPECT_EQ(EncodeTimeNames({}), QByteArray());
    const TTimeList list = {{"12", Rec(1, 0, 0, 1)},
                            {"vlag", std::nullopt},
                            {"", Rec(2, 0, 2, 1)},
                            {QString::fromUtf8("7é"), std::nullopt}};
    // Each entry's text is followed by CRLF whether or not it has a record, and records play no
    // part in this file.
    EXPECT_EQ(EncodeTimeNames(list), QByteArray("12\r\nvlag\r\n\r\n7\xe9\r\n"));
}

// A final break adds no empty entry, but an empty line between breaks does. A last line without a
// break still counts, and any of CRLF, LF or CR ends a line.
TEST(TimeNames, ReadsAnyLineBreakAndGivesNoRecords) {
    struct Case {
        QByteArray bytes;
        QStringList texts;
    } cases[] = {
        {"", {}},
        {"12\r\n", {"12"}},
        {"12\r\nvlag\r\n\r\n", {"12", "vlag", ""}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"7\xe9\n", {QString::fromUtf8("7é")}},
    };
    for (const Case& c : cases) {
        const TTimeList list = DecodeTimeNames(c.bytes);
        QStringList texts;
        for (const TTimeEntry& entry : list) {
            texts << entry.Text;
            EXPECT_FALSE(entry.Record.has_value());
        }
        EXPECT_EQ(texts, c.texts) << c.bytes.toHex().toStdString();
    }
}

// ---- ".tim" format ----

TEST(TimeRecords, ThreeEntriesAre72ExactBytes) {
    // The entry without a record still takes a slot of zero bytes, so record positions stay
    // aligned with entry positions.
    const TTimeList list = {
        {"12", Rec(45123.2578125, 0, 0, 1)}, {"7", std::nullopt}, {"vlag", Rec(-1.5, 0x01020304, -2, 0x7FFFFFFF)}};
    const QByteArray expected = Hex("000000006808e640 4c040000"
                                    "000000406808e640 00000000 00000000 01000000"
                                    "0000000000000000 00000000 00000000 00000000"
                                    "000000000000f8bf 04030201 feffffff ffffff7f");
    // 72 = a 12-byte head plus three 20-byte records, each record being one double and three
    // 32-bit integers.
    ASSERT_EQ(expected.size(), 72);
    // The race start and circuit length passed here fill the head, and the list supplies the three
    // records.
    EXPECT_EQ(EncodeTimeRecords(45123.25, 1100, list), expected);
}

TEST(TimeRecords, EmptyListIsTheHeadAlone) {
    // With no entries only the 12-byte head remains, and a negative circuit length is written as
    // given.
    EXPECT_EQ(EncodeTimeRecords(0, -7, {}), Hex("0000000000000000f9ffffff"));
}

// The number of records decoded is the number of entries expected, capped by the records the file
// begins. Missing bytes read as zero. For example, 46 bytes leave 34 record bytes: one whole
// record and 14 bytes of the next, which fill PassTime, Reserved and two bytes of LineIndex,
// giving Rec(3, 4, 5, 0). A head alone still yields one all-zero record when any entry is
// expected, while zero or negative entry counts yield none.
TEST(TimeRecords, RecordsTakenForEachLengthOfFile) {
    const QByteArray full = Hex("000000000000f03f 4c040000"
                                "0000000000000040 01000000 02000000 03000000"
                                "0000000000000840 04000000 05000000 06000000"
                                "0000000000001040 07000000 08000000 09000000");
    struct Case {
        qsizetype bytes;
        qsizetype entries;
        std::vector<TDataRec> records;
    } cases[] = {
        {12, 3, {Rec(0, 0, 0, 0)}},
        {12, 1, {Rec(0, 0, 0, 0)}},
        {12, 0, {}},
        {13, 3, {Rec(0, 0, 0, 0)}},
        {24, 3, {Rec(2, 1, 0, 0)}},
        {29, 3, {Rec(2, 1, 2, 3)}}, // only the low byte of LapNo is there
        {32, 3, {Rec(2, 1, 2, 3)}},
        {33, 3, {Rec(2, 1, 2, 3), Rec(0, 0, 0, 0)}},
        {46, 3, {Rec(2, 1, 2, 3), Rec(3, 4, 5, 0)}},
        {52, 3, {Rec(2, 1, 2, 3), Rec(3, 4, 5, 6)}},
        {72, 2, {Rec(2, 1, 2, 3), Rec(3, 4, 5, 6)}},
        {72, 5, {Rec(2, 1, 2, 3), Rec(3, 4, 5, 6), Rec(4, 7, 8, 9)}},
        {72, -1, {}},
    };
    for (const Case& c : cases) {
        const auto data = DecodeTimeRecords(full.left(c.bytes), c.entries);
        ASSERT_TRUE(data.has_value()) << c.bytes;
        // The head is whole in every case, so the race start and circuit length always decode the
        // same.
        EXPECT_EQ(data->RaceStart, 1.0);
        EXPECT_EQ(data->CircuitLength, 1100);
        ASSERT_EQ(data->Records.size(), c.records.size()) << c.bytes << " bytes, " << c.entries << " entries";
        for (size_t i = 0; i < c.records.size(); ++i)
            EXPECT_TRUE(SameRecord(data->Records[i], c.records[i])) << c.bytes << " bytes, record " << i;
    }
}

TEST(TimeRecords, CutOffLastFieldKeepsItsLowBytes) {
    // LapNo 0x0A0B0C0D cut after two of its bytes.
    const QByteArray bytes = Hex("0000000000000000 00000000 0000000000000000 00000000 00000000 0d0c");
    // 30 bytes: the 12-byte head, 16 bytes of PassTime, Reserved and LineIndex, then two bytes of
    // LapNo.
    const auto data = DecodeTimeRecords(bytes, 1);
    ASSERT_TRUE(data && data->Records.size() == 1);
    EXPECT_EQ(data->Records[0].LapNo, 0x0C0D);
}

TEST(TimeRecords, NoHeadNoData) {
    // Anything shorter than the 12-byte head decodes to no data at all, however many entries are
    // expected.
    for (qsizetype size : {0, 1, 8, 11})
        EXPECT_FALSE(DecodeTimeRecords(QByteArray(size, '\x01'), 3).has_value()) << size;
}

TEST(TimeRecords, HostileDoublesKeepTheirBits) {
    const double quiet = std::numeric_limits<double>::quiet_NaN();
    // A NaN with its sign bit and payload set. Arithmetic on it could lose the payload, so only a
    // bitwise copy keeps it.
    const double negativePayload = std::bit_cast<double>(quint64(0xFFF4000000000001));
    const double inf = std::numeric_limits<double>::infinity();
    const TTimeList list = {
        {"1", Rec(quiet, 0, 0, 1)}, {"2", Rec(negativePayload, 0, 1, 1)}, {"3", Rec(-inf, 0, 2, 1)}};
    // +inf goes in the head as the race start; the records carry a quiet NaN, the payload NaN and
    // -inf.
    const auto data = DecodeTimeRecords(EncodeTimeRecords(inf, 1100, list), 3);
    ASSERT_TRUE(data && data->Records.size() == 3);
    EXPECT_EQ(std::bit_cast<quint64>(data->RaceStart), std::bit_cast<quint64>(inf));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(SameRecord(data->Records[i], *list[i].Record)) << i;
}

TEST(AttachTimeRecords, FirstEntriesOnlyAndTheRestUntouched) {
    // Records go to entries by position, and only up to the shorter of the two lists. An entry
    // beyond the records keeps its own record, and surplus records are dropped without growing the
    // list.
    TTimeList list = {{"1", std::nullopt}, {"2", std::nullopt}, {"3", Rec(9, 9, 9, 9)}};
    AttachTimeRecords(list, {Rec(1, 0, 0, 1), Rec(2, 0, 1, 1)});
    EXPECT_TRUE(SameRecord(*list[0].Record, Rec(1, 0, 0, 1)));
    EXPECT_TRUE(SameRecord(*list[1].Record, Rec(2, 0, 1, 1)));
    EXPECT_TRUE(SameRecord(*list[2].Record, Rec(9, 9, 9, 9)));
    TTimeList shorter = {{"1", std::nullopt}};
    AttachTimeRecords(shorter, {Rec(1, 0, 0, 1), Rec(2, 0, 1, 1)});
    ASSERT_EQ(shorter.size(), 1u);
    EXPECT_TRUE(SameRecord(*shorter[0].Record, Rec(1, 0, 0, 1)));
}

// ---- Saving a race ----

namespace {
const TTimeList kThreeEntries = {
    {"12", Rec(45123.2578125, 0, 0, 1)}, {"7", Rec(45123.26171875, 0, 1, 1)}, {"vlag", Rec(45123.265625, 0, 2, 0)}};
// The encoding of kThreeEntries with race start 45123.25 and circuit length 1100, the values the
// saving tests pass.
const QByteArray kThreeEntriesTim = Hex("000000006808e640 4c040000"
                                        "000000406808e640 00000000 00000000 01000000"
                                        "000000606808e640 00000000 01000000 01000000"
                                        "000000806808e640 00000000 02000000 00000000");
} // namespace

TEST(WriteRaceFile, NameWithoutExtensionGetsTxtAndBothCompanions) {
    QTemporaryDir dir;
    const QString path = AddDefaultExtension(dir.filePath("race"));
    const TRaceWrite written = WriteRaceFile(path, "12\n7\nvlag\n", kThreeEntries, 45123.25, 1100);
    ASSERT_TRUE(written.Ok());
    EXPECT_TRUE(written.TimeRecordsFile.Ok());
    EXPECT_EQ(FileBytes(dir.filePath("race.txt")), QByteArray("12\r\n7\r\nvlag\r\n"));
    EXPECT_EQ(FileBytes(dir.filePath("race.tmn")), QByteArray("12\r\n7\r\nvlag\r\n"));
    EXPECT_EQ(FileBytes(dir.filePath("race.tim")), kThreeEntriesTim);
    // Exactly three files, so the save leaves no temporary or extra file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST(WriteRaceFile, OwnExtensionIsKept) {
    QTemporaryDir dir;
    const QString path = AddDefaultExtension(dir.filePath("race.lst"));
    ASSERT_TRUE(WriteRaceFile(path, "12", kThreeEntries, 45123.25, 1100).Ok());
    // The companions take their base name from the chosen name, whatever its extension.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), QStringList({"race.lst", "race.tim", "race.tmn"}));
    EXPECT_EQ(FileBytes(dir.filePath("race.lst")), QByteArray("12"));
}

TEST(WriteRaceFile, WrittenRaceReadsBackTheSame) {
    QTemporaryDir dir;
    QString memo;
    // The memo holds every character Windows-1252 gives for the bytes 0x20 to 0xFF, with a line
    // break after each byte that is a multiple of 16. Reading it back unchanged shows that every
    // representable character and the breaks survive a save.
    for (int b = 0x20; b < 0x100; ++b)
        memo += DecodeWin1252(QByteArray(1, static_cast<char>(b))) + (b % 16 == 0 ? "\n" : "");
    ASSERT_TRUE(WriteRaceFile(dir.filePath("r.txt"), memo, kThreeEntries, 45123.25, 950).Ok());
    const TRaceRead race = ReadRaceFile(dir.filePath("r.txt"));
    ASSERT_TRUE(race.Ok());
    EXPECT_EQ(race.PassingText, memo);
    EXPECT_EQ(race.RaceStart, 45123.25);
    EXPECT_EQ(race.CircuitLength, 950);
    ASSERT_EQ(race.TimeList.size(), kThreeEntries.size());
    for (size_t i = 0; i < kThreeEntries.size(); ++i) {
        EXPECT_EQ(race.TimeList[i].Text, kThreeEntries[i].Text);
        EXPECT_TRUE(SameRecord(*race.TimeList[i].Record, *kThreeEntries[i].Record));
    }
}

TEST(WriteRaceFile, NoTimesRemovesStaleCompanionsAndNothingElse) {
    QTemporaryDir dir;
    ASSERT_TRUE(WriteRaceFile(dir.filePath("race.txt"), "12\n", kThreeEntries, 45123.25, 1100).Ok());
    for (const char* other : {"race.dat", "race.tmn.bak", "race2.tmn", "race.txt.tim"})
        PutFile(dir.filePath(other), "keep");
    // Saving with no time entries removes the companions from the first save. The check that
    // follows shows that only race.tmn and race.tim go, and files with similar names stay.
    const TRaceWrite written = WriteRaceFile(dir.filePath("race.txt"), "5\n6\n", {}, 0, 1100);
    ASSERT_TRUE(written.Ok());
    EXPECT_TRUE(written.TimeRecordsFile.Ok());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              QStringList({"race.dat", "race.tmn.bak", "race.txt", "race.txt.tim", "race2.tmn"}));
    const TRaceRead race = ReadRaceFile(dir.filePath("race.txt"));
    EXPECT_FALSE(race.HasTimeNames);
    EXPECT_TRUE(race.TimeList.empty());
    EXPECT_FALSE(race.RaceStart.has_value());
}

TEST(WriteRaceFile, NoTimesAndNoCompanionsCreatesNone) {
    QTemporaryDir dir;
    const TRaceWrite written = WriteRaceFile(dir.filePath("race.txt"), "5", {}, 0, 1100);
    EXPECT_TRUE(written.Ok() && written.TimeRecordsFile.Ok());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"race.txt"}));
}

TEST(WriteRaceFile, StaleCompanionThatCannotBeRemovedIsReported) {
    QTemporaryDir dir;
    PutBlockingFolder(dir.filePath("race.tmn"));
    PutFile(dir.filePath("race.tim"), kThreeEntriesTim);
    // race.tmn cannot be removed while a folder blocks it. The fault is reported as Remove on the
    // names outcome, but race.tim is still removed. Ok() turns false because the names outcome
    // counts toward it.
    const TRaceWrite written = WriteRaceFile(dir.filePath("race.txt"), "5", {}, 0, 1100);
    EXPECT_TRUE(written.PassingFile.Ok());
    EXPECT_EQ(written.TimeNamesFile.Fault, TFileFault::Remove);
    EXPECT_EQ(written.TimeNamesFile.Path, dir.filePath("race.tmn"));
    EXPECT_FALSE(written.TimeNamesFile.Message.isEmpty());
    EXPECT_FALSE(written.Ok());
    EXPECT_TRUE(written.TimeRecordsFile.Ok());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("race.tim")));
}

TEST(WriteRaceFile, RaceUnderACompanionNameIsRefused) {
    QTemporaryDir dir;
    for (const char* name : {"race.tmn", "race.tim"}) {
        PutFile(dir.filePath(name), "old");
        for (const TTimeList& list : {TTimeList{}, kThreeEntries}) {
            // A save under a companion's own name is refused as NameClash before anything is
            // written, with or without times, so the existing file keeps its bytes.
            const TRaceWrite written = WriteRaceFile(dir.filePath(name), "12\n", list, 1, 1100);
            EXPECT_EQ(written.PassingFile.Fault, TFileFault::NameClash) << name;
            EXPECT_FALSE(written.Ok());
            EXPECT_EQ(FileBytes(dir.filePath(name)), QByteArray("old")) << name;
        }
    }
    // Only the two files placed by the test exist afterwards: nothing else was created by the
    // refused saves.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(WriteRaceFile, FailedTimeFileIsReportedButTheRaceIsSaved) {
    QTemporaryDir dir;
    PutBlockingFolder(dir.filePath("race.tim"));
    const TRaceWrite written = WriteRaceFile(dir.filePath("race.txt"), "12\n", kThreeEntries, 1, 1100);
    // A failed ".tim" leaves Ok() true: only the passing file and the names file count toward it,
    // and the records outcome carries its own fault.
    EXPECT_TRUE(written.Ok());
    EXPECT_EQ(written.TimeRecordsFile.Fault, TFileFault::Write);
    EXPECT_EQ(written.TimeRecordsFile.Path, dir.filePath("race.tim"));
    EXPECT_FALSE(written.TimeRecordsFile.Message.isEmpty());
    EXPECT_EQ(FileBytes(dir.filePath("race.txt")), QByteArray("12\r\n"));
    EXPECT_EQ(FileBytes(dir.filePath("race.tmn")), QByteArray("12\r\n7\r\nvlag\r\n"));
}

TEST(WriteRaceFile, FailedNamesFileEndsTheSaveAndLeavesTheOldTimeFile) {
    QTemporaryDir dir;
    PutBlockingFolder(dir.filePath("race.tmn"));
    PutFile(dir.filePath("race.tim"), "old times");
    // The files are written in order: the passing file, the names, then the records. A failed
    // names file ends the save, so the ".tim" from before is neither replaced nor removed.
    const TRaceWrite written = WriteRaceFile(dir.filePath("race.txt"), "12\n", kThreeEntries, 1, 1100);
    EXPECT_TRUE(written.PassingFile.Ok());
    EXPECT_EQ(written.TimeNamesFile.Fault, TFileFault::Write);
    EXPECT_FALSE(written.Ok());
    EXPECT_EQ(FileBytes(dir.filePath("race.tim")), QByteArray("old times"));
}

TEST(WriteRaceFile, FailedPassingFileWritesNothingAndKeepsTheOld) {
    QTemporaryDir dir;
    PutBlockingFolder(dir.filePath("folder.txt"));
    PutFile(dir.filePath("plain"), "a file");
    PutFile(dir.filePath("folder.tmn"), "old names");
    // Three ways the passing file cannot be written: the path is a folder, the parent is a plain
    // file, or the parent is missing.
    const QString paths[] = {dir.filePath("folder.txt"), dir.filePath("plain/race.txt"),
                             dir.filePath("missing/race.txt")};
    for (const QString& path : paths) {
        const TRaceWrite written = WriteRaceFile(path, "12\n", kThreeEntries, 1, 1100);
        EXPECT_EQ(written.PassingFile.Fault, TFileFault::Write) << path.toStdString();
        EXPECT_FALSE(written.PassingFile.Message.isEmpty());
        // Companion outcomes keep their default Ok state because no attempt was made on them.
        EXPECT_TRUE(written.TimeNamesFile.Ok() && written.TimeRecordsFile.Ok()); // never tried
    }
    EXPECT_EQ(FileBytes(dir.filePath("folder.tmn")), QByteArray("old names"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("folder.tim")));
    EXPECT_EQ(FileBytes(dir.filePath("plain")), QByteArray("a file"));
}

// A companion that failed to read holds times this program could not show; a save moves it out of the way
// instead of writing over it or removing it.
TEST(WriteRaceFile, UnreadableCompanionIsSetAsideNotDestroyed) {
    for (const bool withTimes : {true, false}) {
        SCOPED_TRACE(withTimes ? "with times" : "without times");
        QTemporaryDir dir;
        const QString path = dir.filePath("race.txt");
        PutFile(path, "12\r\n7\r\n");
        PutFile(dir.filePath("race.tmn"), "12\r\n7\r\n");
        PutFile(dir.filePath("race.tim"), "cut short"); // ends inside the 12-byte head
        PutFile(dir.filePath("race-onleesbaar.tim"), "set aside before");
        const TRaceRead read = ReadRaceFile(path);
        ASSERT_EQ(read.TimeRecordsFile.Fault, TFileFault::CutShort);
        const QStringList unread = UnreadCompanions(read);
        // Only the companion whose read failed is listed. The names file read well, so it is
        // missing from the list.
        EXPECT_EQ(unread, QStringList({dir.filePath("race.tim")}));

        const TRaceWrite written =
            WriteRaceFile(path, "12\n7\n", withTimes ? kThreeEntries : TTimeList{}, 45123.25, 1100, unread);
        EXPECT_TRUE(written.Complete());
        ASSERT_EQ(written.SetAside.size(), 1u);
        EXPECT_EQ(written.SetAside[0].From, dir.filePath("race.tim"));
        // race-onleesbaar.tim already exists, so the set-aside name gets the suffix -2 and the
        // earlier file keeps its bytes.
        EXPECT_EQ(written.SetAside[0].To, dir.filePath("race-onleesbaar-2.tim"));
        EXPECT_EQ(FileBytes(dir.filePath("race-onleesbaar-2.tim")), QByteArray("cut short"));
        EXPECT_EQ(FileBytes(dir.filePath("race-onleesbaar.tim")), QByteArray("set aside before"));
        // The readable companion is replaced or removed as always.
        EXPECT_EQ(QFileInfo::exists(dir.filePath("race.tmn")), withTimes);
        EXPECT_EQ(QFileInfo::exists(dir.filePath("race.tim")), withTimes);
        if (withTimes) {
            EXPECT_EQ(FileBytes(dir.filePath("race.tim")), kThreeEntriesTim);
        }
    }
}

TEST(UnreadCompanions, AnUnreadableNamesFileTakesItsTimeFileAlong) {
    QTemporaryDir dir;
    const QString path = dir.filePath("race.txt");
    PutFile(path, "12\r\n");
    PutBlockingFolder(dir.filePath("race.tmn"));
    // A blocked names file is listed by itself while no race.tim exists. Once race.tim is present,
    // it is listed after it even though its bytes are valid.
    EXPECT_EQ(UnreadCompanions(ReadRaceFile(path)), QStringList({dir.filePath("race.tmn")}));
    PutFile(dir.filePath("race.tim"), kThreeEntriesTim);
    EXPECT_EQ(UnreadCompanions(ReadRaceFile(path)), QStringList({dir.filePath("race.tmn"), dir.filePath("race.tim")}));
    // A race whose companions read well has none.
    QTemporaryDir other;
    ASSERT_TRUE(WriteRaceFile(other.filePath("race.txt"), "12\n", kThreeEntries, 1, 1100).Ok());
    EXPECT_TRUE(UnreadCompanions(ReadRaceFile(other.filePath("race.txt"))).isEmpty());
}

#ifdef Q_OS_UNIX
// The disk filling up halfway through: a file-size limit makes the write fail even for root.
TEST(WriteRaceFile, WriteThatFailsHalfwayLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("race.txt");
    PutFile(path, "old\r\n");
    const QString longMemo = QString("123\n").repeated(5000);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write instead fails with an error, and the writer must report that as a Write
    // fault.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    rlimit limit = oldLimit;
    // The memo encodes to 5000 lines of 5 bytes, far past the 1024-byte limit, so the write stops
    // partway.
    limit.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const TFileOutcome outcome = WritePassingFile(path, longMemo);
    // The limit and handler are restored before any expectation, so a failed check cannot leave
    // them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(outcome.Fault, TFileFault::Write);
    EXPECT_EQ(FileBytes(path), QByteArray("old\r\n"));
    // Hidden files are listed too, so a dot-named temporary file left behind would fail the check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"race.txt"})); // no temp left
}
#endif

TEST(WriteRaceFile, ReadOnlyFolderLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("race.txt");
    PutFile(path, "old\r\n");
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(dir.filePath("probe"));
    // The probe finds out whether this user can write despite the read-only folder. If the user
    // can, the write under test would prove nothing and is skipped.
    const bool bypassed = probe.open(QIODevice::WriteOnly); // a superuser is not held back by permissions
    probe.close();
    probe.remove();
    TFileOutcome outcome;
    if (!bypassed)
        outcome = WritePassingFile(path, "new\n");
    // Write permission comes back before the skip or any check, because the temporary folder
    // cannot be removed without it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (bypassed)
        GTEST_SKIP() << "permissions do not bind this user";
    EXPECT_EQ(outcome.Fault, TFileFault::Write);
    EXPECT_EQ(FileBytes(path), QByteArray("old\r\n"));
}

// ---- Opening a race ----

TEST(ReadRaceFile, MissingOrFolderPathFailsToOpen) {
    QTemporaryDir dir;
    PutBlockingFolder(dir.filePath("folder.txt"));
    // A missing file, a folder and an empty path all give an Open fault with no text and no
    // entries.
    for (const QString& path : {dir.filePath("none.txt"), dir.filePath("folder.txt"), QString()}) {
        const TRaceRead race = ReadRaceFile(path);
        EXPECT_EQ(race.PassingFile.Fault, TFileFault::Open) << path.toStdString();
        EXPECT_FALSE(race.Ok());
        EXPECT_TRUE(race.PassingText.isEmpty() && race.TimeList.empty());
    }
}

TEST(ReadRaceFile, UnreadableNamesFileFailsTheOpen) {
    QTemporaryDir dir;
    PutFile(dir.filePath("race.txt"), "12\r\n");
    PutBlockingFolder(dir.filePath("race.tmn"));
    PutFile(dir.filePath("race.tim"), kThreeEntriesTim);
    const TRaceRead race = ReadRaceFile(dir.filePath("race.txt"));
    EXPECT_TRUE(race.PassingFile.Ok());
    EXPECT_EQ(race.PassingText, QString("12\n"));
    EXPECT_EQ(race.TimeNamesFile.Fault, TFileFault::Open);
    EXPECT_EQ(race.TimeNamesFile.Path, dir.filePath("race.tmn"));
    EXPECT_FALSE(race.Ok());
    // When the names file fails, the ".tim" is not read, so no race start is set even though
    // race.tim is valid.
    EXPECT_FALSE(race.RaceStart.has_value());
}

TEST(ReadRaceFile, UnreadableTimeFileIsReportedButTheRaceOpens) {
    QTemporaryDir dir;
    PutFile(dir.filePath("race.txt"), "12\r\n7\r\n");
    PutFile(dir.filePath("race.tmn"), "12\r\n7\r\n");
    PutBlockingFolder(dir.filePath("race.tim"));
    const TRaceRead race = ReadRaceFile(dir.filePath("race.txt"));
    // A failed ".tim" does not fail the open: entries come from the names file without records,
    // and there is no race start or circuit length.
    EXPECT_TRUE(race.Ok());
    EXPECT_EQ(race.TimeRecordsFile.Fault, TFileFault::Open);
    EXPECT_EQ(race.TimeRecordsFile.Path, dir.filePath("race.tim"));
    EXPECT_FALSE(race.TimeRecordsFile.Message.isEmpty());
    ASSERT_EQ(race.TimeList.size(), 2u);
    EXPECT_FALSE(race.TimeList[0].Record || race.TimeList[1].Record);
    EXPECT_FALSE(race.RaceStart || race.CircuitLength);
}

TEST(ReadRaceFile, TextFilesBeyondTheLimitAreRefused) {
    QTemporaryDir dir;
    // kMaxRaceTextBytes is inclusive: a file of exactly that size opens, and one byte more gives
    // TooLarge. The names file obeys the same limit.
    const QByteArray atLimit(kMaxRaceTextBytes, '7');
    PutFile(dir.filePath("ok.txt"), atLimit);
    PutFile(dir.filePath("big.txt"), atLimit + "7");
    EXPECT_TRUE(ReadRaceFile(dir.filePath("ok.txt")).Ok());
    EXPECT_EQ(ReadRaceFile(dir.filePath("big.txt")).PassingFile.Fault, TFileFault::TooLarge);
    PutFile(dir.filePath("ok.tmn"), atLimit + "\n");
    const TRaceRead race = ReadRaceFile(dir.filePath("ok.txt"));
    EXPECT_EQ(race.TimeNamesFile.Fault, TFileFault::TooLarge);
    EXPECT_FALSE(race.Ok());
}

TEST(ReadRaceFile, LongNamesFileBesideAShortListReadsOnlyTheRecordsThere) {
    QTemporaryDir dir;
    PutFile(dir.filePath("race.txt"), "12\r\n7\r\n12\r\n");
    PutFile(dir.filePath("race.tmn"), QByteArray("12\r\n").repeated(1000000));
    PutFile(dir.filePath("race.tim"), kThreeEntriesTim);
    const TRaceRead race = ReadRaceFile(dir.filePath("race.txt"));
    ASSERT_TRUE(race.Ok());
    // A million names give a million entries. Only the first three get records, since the ".tim"
    // holds three, and the rest stay without.
    ASSERT_EQ(race.TimeList.size(), 1000000u);
    EXPECT_TRUE(race.TimeList[2].Record.has_value());
    EXPECT_FALSE(race.TimeList[3].Record.has_value());
    EXPECT_FALSE(race.TimeList.back().Record.has_value());
}

TEST(ReadRaceFile, HugeTimeFileGivesOnlyTheRecordsTheEntriesNeed) {
    QTemporaryDir dir;
    PutFile(dir.filePath("race.txt"), "12\r\n");
    PutFile(dir.filePath("race.tmn"), "12\r\n7\r\nvlag\r\n");
    // Ten million bytes past the three records are ignored without a fault, because records are
    // read only for the entries present.
    PutFile(dir.filePath("race.tim"), kThreeEntriesTim + QByteArray(10000000, '\xff'));
    const TRaceRead race = ReadRaceFile(dir.filePath("race.txt"));
    ASSERT_TRUE(race.Ok() && race.TimeRecordsFile.Ok());
    ASSERT_EQ(race.TimeList.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(SameRecord(*race.TimeList[i].Record, *kThreeEntries[i].Record)) << i;
}

TEST(ReadTimeFile, ReadsNoFurtherThanTheEntriesReach) {
    QTemporaryDir dir;
    PutFile(dir.filePath("t.tim"), kThreeEntriesTim);
    // The entry count bounds how many records are read. Zero still returns the head with no
    // records, while a missing file gives an Open fault and no data.
    const TTimeRecordsRead two = ReadTimeFile(dir.filePath("t.tim"), 2);
    ASSERT_TRUE(two.Outcome.Ok() && two.Data);
    EXPECT_EQ(two.Data->Records.size(), 2u);
    const TTimeRecordsRead none = ReadTimeFile(dir.filePath("t.tim"), 0);
    ASSERT_TRUE(none.Outcome.Ok() && none.Data);
    EXPECT_EQ(none.Data->CircuitLength, 1100);
    EXPECT_TRUE(none.Data->Records.empty());
    EXPECT_EQ(ReadTimeFile(dir.filePath("absent.tim"), 2).Outcome.Fault, TFileFault::Open);
}
