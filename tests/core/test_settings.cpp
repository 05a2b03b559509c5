/*
 * Checks how TSettingsRec is stored as a 220-byte image. The tests cover the field offsets, the
 * round trip between bytes and record, overlaying input that is too short or too long, clamping of
 * strings and of the applied screen font, choosing the settings and help file paths, and saving
 * and loading the file. FullRecord and its hand-laid image FullRecordImage are the byte-for-byte
 * reference. FromBytes overlays bytes onto a default record. File tests work in QTemporaryDir
 * folders, change folder permissions, and skip when running as root.
 */
#include "files/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <initializer_list>
#include <limits>
#include <random>

namespace {
// Writes the bytes one after another starting at offset; offset plus the count must stay inside
// image.
void Put(QByteArray& image, int offset, std::initializer_list<unsigned char> bytes) {
    for (unsigned char b : bytes)
        image[offset++] = static_cast<char>(b);
}

// Writes a length-prefixed string: one length byte, then the raw bytes. The length is not clamped
// here, so callers keep text within the field's capacity.
void PutText(QByteArray& image, int offset, const QByteArray& text) {
    image[offset] = static_cast<char>(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        image[offset + 1 + static_cast<int>(i)] = text[i];
}

// Every field different from its neighbours and from zero, so a field at the wrong offset shows.
TSettingsRec FullRecord() {
    TSettingsRec rec;
    rec.PrintSettingsMarker = 0x01020304;
    rec.ScreenFontName = QString::fromUtf8("Arial€");
    rec.ScreenFontSize = 12;
    rec.ScreenFontColor = 0x80000005u;
    rec.ScreenFontStyle = 0x05;
    rec.ResultFlags = 21;
    rec.MinLapPercent = 75;
    rec.ExtraLaps = -2;
    rec.PrintFontName = "Courier";
    rec.PrintFontSize = 10;
    rec.PrintFontColor = 0x00FF8040u;
    rec.PrintFontStyle = 0x0A;
    rec.PrintOrientation = 2;
    rec.ResultColor = 0x000000FFu;
    rec.ShadePercent = 20;
    rec.MarginLeft = -5;
    rec.MarginRight = 10;
    rec.MarginTop = std::numeric_limits<qint32>::max();
    rec.MarginBottom = std::numeric_limits<qint32>::min();
    rec.OwnText = QString::fromUtf8("Eigen ü");
    rec.PrintFlags = 0xFF;
    return rec;
}

// Lays out FullRecord by hand, little-endian. For example, ScreenFontColor 0x80000005 becomes 05
// 00 00 80 at offset 40, and ExtraLaps -2 becomes FE FF FF FF. Bytes 45..47 and 213..215 stay as
// zero padding.
QByteArray FullRecordImage() {
    QByteArray image(220, '\0');
    Put(image, 0, {0x04, 0x03, 0x02, 0x01});
    // The euro sign of FullRecord's font name is expected as the single byte 0x80, the
    // Windows-1252 form.
    PutText(image, 4, QByteArray("Arial\x80"));
    Put(image, 36, {0x0C, 0, 0, 0});
    Put(image, 40, {0x05, 0, 0, 0x80});
    Put(image, 44, {0x05});
    Put(image, 48, {21, 0, 0, 0});
    Put(image, 52, {75, 0, 0, 0});
    Put(image, 56, {0xFE, 0xFF, 0xFF, 0xFF});
    PutText(image, 60, QByteArray("Courier"));
    Put(image, 92, {10, 0, 0, 0});
    Put(image, 96, {0x40, 0x80, 0xFF, 0x00});
    Put(image, 100, {0x0A});
    Put(image, 104, {2, 0, 0, 0});
    Put(image, 108, {0xFF, 0, 0, 0});
    Put(image, 112, {20, 0, 0, 0});
    Put(image, 116, {0xFB, 0xFF, 0xFF, 0xFF});
    Put(image, 120, {10, 0, 0, 0});
    // MarginTop at qint32 max and MarginBottom at min check both sign extremes: FF FF FF 7F and 00
    // 00 00 80.
    Put(image, 124, {0xFF, 0xFF, 0xFF, 0x7F});
    Put(image, 128, {0x00, 0x00, 0x00, 0x80});
    PutText(image, 132, QByteArray("Eigen \xFC"));
    Put(image, 216, {0xFF, 0, 0, 0});
    return image;
}

TFontSpec ChartFont() {
    return TFontSpec{"DejaVu Sans", 10, 0x80000008u, fsBold};
}

// Default-constructed record underneath, so any field the bytes do not reach keeps its default.
TSettingsRec FromBytes(const QByteArray& bytes) {
    TSettingsRec rec;
    OverlaySettingsBytes(rec, bytes);
    return rec;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // An unreadable file yields an empty array, which no test image equals.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(SettingsRecord, EveryFieldAtItsOffsetLittleEndianWithZeroPadding) {
    EXPECT_EQ(SettingsToBytes(FullRecord()), FullRecordImage());
}

TEST(SettingsRecord, ImageReadsBackIntoTheSameRecord) {
    EXPECT_EQ(FromBytes(FullRecordImage()), FullRecord());
    // Startup settings must also survive a save and reload unchanged.
    EXPECT_EQ(FromBytes(SettingsToBytes(StartupSettings(ChartFont()))), StartupSettings(ChartFont()));
}

// A 40-character font name is cut to 31, the name field's capacity after its length byte. Startup
// sets ResultFlags 3, MinLapPercent 50 and ExtraLaps 1, and leaves the marker and all print fields
// zero.
TEST(SettingsRecord, StartupDefaultsCutTheFontNameTo31) {
    const TFontSpec font{QString(40, u'N'), 11, 0x123456u, fsItalic};
    const TSettingsRec rec = StartupSettings(font);
    QByteArray expected(220, '\0');
    PutText(expected, 4, QByteArray(31, 'N'));
    Put(expected, 36, {11, 0, 0, 0});
    // Colour 0x123456 is stored low byte first: 56 34 12 00.
    Put(expected, 40, {0x56, 0x34, 0x12, 0});
    Put(expected, 44, {fsItalic});
    Put(expected, 48, {3, 0, 0, 0});
    Put(expected, 52, {50, 0, 0, 0});
    Put(expected, 56, {1, 0, 0, 0});
    EXPECT_EQ(SettingsToBytes(rec), expected);
    EXPECT_EQ(rec.ScreenFontName, QString(31, u'N'));
}

// Ω has no Windows-1252 byte, so it is expected as '?'. OwnText of 100 characters is cut to its
// 80-byte capacity on disk and reads back as 80.
TEST(SettingsRecord, StringsAreWindows1252AndCutToCapacityOnDisk) {
    TSettingsRec rec;
    rec.OwnText = QString(100, u'x');
    rec.PrintFontName = QString::fromUtf8("Ω€");
    const QByteArray image = SettingsToBytes(rec);
    EXPECT_EQ(static_cast<unsigned char>(image[132]), 80);
    EXPECT_EQ(image.mid(133, 80), QByteArray(80, 'x'));
    EXPECT_EQ(image.mid(60, 3), QByteArray("\x02?\x80"));
    EXPECT_EQ(FromBytes(image).OwnText, QString(80, u'x'));
}

// Forty bytes cover the marker (0..3), the screen font name (4..35) and the font size (36..39).
// Every later field keeps its startup value.
TEST(SettingsRecord, ShortInputOverlaysOnlyTheFieldsItReaches) {
    TSettingsRec rec = StartupSettings(ChartFont());
    QByteArray file(40, '\0');
    Put(file, 0, {2, 0, 0, 0});
    PutText(file, 4, QByteArray("Courier New"));
    Put(file, 36, {14, 0, 0, 0});
    OverlaySettingsBytes(rec, file);

    TSettingsRec expected = StartupSettings(ChartFont());
    expected.PrintSettingsMarker = 2;
    expected.ScreenFontName = "Courier New";
    expected.ScreenFontSize = 14;
    EXPECT_EQ(rec, expected);
    EXPECT_EQ(rec.ResultFlags, 3);
    EXPECT_EQ(rec.MinLapPercent, 50);
    EXPECT_EQ(rec.ExtraLaps, 1);
}

// Old value 0x01020304 with only the first two bytes replaced by 0A 0B gives 0x01020B0A. With 8
// bytes, length 11 and "Cou" overwrite the start of the old "Arial", giving "Coual" padded with
// NULs to 11.
TEST(SettingsRecord, InputEndingInsideAFieldReplacesOnlyItsLeadingBytes) {
    QByteArray file(40, '\0');
    PutText(file, 4, QByteArray("Courier New"));
    Put(file, 36, {0x0A, 0x0B, 0x0C, 0x0D});
    // Ends right after the length byte, so a length of 3 keeps the old first three characters,
    // "Ari".
    QByteArray lengthOnly = file.left(5);
    lengthOnly[4] = 3;
    struct Case {
        QByteArray input;
        QString name;
        qint32 size;
    } cases[] = {
        {file.left(38), "Courier New", 0x01020B0A},                          // half of the size
        {file.left(36), "Courier New", 0x01020304},                          // the size untouched
        {file.left(8), QString("Coual") + QString(6, QChar(0)), 0x01020304}, // length and three characters
        {lengthOnly, "Ari", 0x01020304},                                     // the old characters stay
    };
    for (const auto& c : cases) {
        TSettingsRec rec;
        rec.ScreenFontName = "Arial";
        rec.ScreenFontSize = 0x01020304;
        OverlaySettingsBytes(rec, c.input);
        EXPECT_EQ(rec.ScreenFontName, c.name) << c.input.size();
        EXPECT_EQ(rec.ScreenFontSize, c.size) << c.input.size();
    }
}

// Every byte is 'x' (0x78). Length bytes of 255, 32 and 200 must clamp to 31, 31 and 80, and
// PrintFlags shows it spans four bytes, 216..219.
TEST(SettingsRecord, HostileLengthBytesAreClampedToCapacity) {
    QByteArray image(220, 'x');
    image[4] = static_cast<char>(255);
    image[60] = static_cast<char>(32);
    image[132] = static_cast<char>(200);
    const TSettingsRec rec = FromBytes(image);
    EXPECT_EQ(rec.ScreenFontName, QString(31, u'x'));
    EXPECT_EQ(rec.PrintFontName, QString(31, u'x'));
    EXPECT_EQ(rec.OwnText, QString(80, u'x'));
    EXPECT_EQ(rec.PrintFlags, 0x78787878);
}

// Only the first 220 bytes count; the appended 0x7F bytes must change nothing.
TEST(SettingsRecord, BytesBeyond220AreIgnored) {
    QByteArray image = FullRecordImage();
    image.append(QByteArray(80, '\x7F'));
    EXPECT_EQ(FromBytes(image), FullRecord());
}

TEST(SettingsRecord, RandomInputAlwaysGivesAStableRecord) {
    // The fixed seed makes every run see the same inputs. Lengths 0..259 cover short, exact and
    // overlong input.
    std::mt19937 random(20240611);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(static_cast<int>(random() % 260), '\0');
        for (auto& b : bytes)
            b = static_cast<char>(random());
        TSettingsRec rec = StartupSettings(ChartFont());
        OverlaySettingsBytes(rec, bytes);
        ASSERT_LE(rec.ScreenFontName.size(), 31);
        ASSERT_LE(rec.PrintFontName.size(), 31);
        ASSERT_LE(rec.OwnText.size(), 80);
        // Whatever the input, the overlaid record must survive another save and reload unchanged.
        ASSERT_EQ(FromBytes(SettingsToBytes(rec)), rec);
    }
}

// The applied size is clamped to 6..72 and the style keeps only its low four bits: 0xFF becomes
// 0x0F and 0x10 becomes 0. The record itself keeps the raw value.
TEST(SettingsRecord, ScreenFontIsClampedOnlyWhenApplied) {
    struct Case {
        qint32 size;
        quint8 style;
        qint32 appliedSize;
        quint8 appliedStyle;
    } cases[] = {{0, 0xFF, 6, 0x0F},
                 {10000, 0x10, 72, 0},
                 {-7, fsBold, 6, fsBold},
                 {12, 0x0A, 12, 0x0A},
                 {5, 0, 6, 0},
                 {6, 0, 6, 0},
                 {72, 0, 72, 0},
                 {73, 0, 72, 0},
                 {std::numeric_limits<qint32>::min(), 0, 6, 0},
                 {std::numeric_limits<qint32>::max(), 0, 72, 0}};
    for (const auto& c : cases) {
        TSettingsRec rec;
        rec.ScreenFontSize = c.size;
        rec.ScreenFontStyle = c.style;
        const TFontSpec font = ScreenFontFromSettings(rec);
        EXPECT_EQ(font.Size, c.appliedSize) << c.size;
        EXPECT_EQ(font.Style, c.appliedStyle) << int(c.style);
        EXPECT_EQ(rec.ScreenFontSize, c.size);
    }
}

// Only the first ".kvs" is replaced, even inside a folder name. The match is case-sensitive, and
// an uppercase or empty path yields an empty result.
TEST(SettingsPaths, HelpFileDropsTheFirstKvs) {
    struct Case {
        QString settings, extension, help;
    } cases[] = {
        {"/opt/kalvitor/kalvitor.kvs", ".html", "/opt/kalvitor/kalvitor.html"},
        {"/opt/a.kvs/kalvitor.kvs", ".html", "/opt/a/kalvitor.kvs.html"},
        {"C:/Race/kalvitor.kvs", ".hlp", "C:/Race/kalvitor.hlp"},
        {"/opt/kalvitor/kalvitor.KVS", ".html", ""},
        {"", ".html", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpFilePath(c.settings, c.extension), c.help) << c.settings.toStdString();
    // Without an extension argument the help file gets ".html".
    EXPECT_EQ(HelpFilePath("/x/kalvitor.kvs"), "/x/kalvitor.html");
}

// When the executable folder is writable, the settings file goes there.
TEST(SettingsPaths, WritableExecutableFolderIsUsed) {
    QTemporaryDir exe, config;
    EXPECT_EQ(SettingsFilePath(exe.path(), config.path()), QDir(exe.path()).filePath("kalvitor.kvs"));
}

// A folder that does not exist cannot hold the file, so the configuration folder is used instead.
TEST(SettingsPaths, MissingExecutableFolderFallsBackToConfiguration) {
    QTemporaryDir config;
    EXPECT_EQ(SettingsFilePath(config.path() + "/no-such-folder", config.path()),
              QDir(config.path()).filePath("kalvitor.kvs"));
}

TEST(SettingsPaths, ReadOnlyFolderIsUsedOnlyWhenTheFileIsThere) {
    // Root ignores permission bits, so a read-only folder would not block anything there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "every folder is writable for root";
    QTemporaryDir exe, config;
    QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(SettingsFilePath(exe.path(), config.path()), QDir(config.path()).filePath("kalvitor.kvs"));
    // Write access is restored only long enough to create the file, then removed again.
    QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(WriteFile(QDir(exe.path()).filePath("kalvitor.kvs"), QByteArray(220, '\0')));
    QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(SettingsFilePath(exe.path(), config.path()), QDir(exe.path()).filePath("kalvitor.kvs"));
    // Permissions are restored so QTemporaryDir can delete the folder.
    QFile::setPermissions(exe.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The saved file must equal the reference image byte for byte and load back as the same record.
TEST(SettingsFile, SaveWrites220BytesThatLoadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kalvitor.kvs");
    TSettingsRec saved = FullRecord();
    ASSERT_TRUE(SaveSettingsFile(path, saved));
    EXPECT_EQ(ReadFile(path), FullRecordImage());
    TSettingsRec loaded = StartupSettings(ChartFont());
    ASSERT_TRUE(LoadSettingsFile(path, loaded));
    EXPECT_EQ(loaded, saved);
}

// Only a marker of exactly 1 becomes 2. The changed marker appears both in the passed record and
// in the written file.
TEST(SettingsFile, SavingTurnsMarkerOneIntoTwoOnly) {
    struct Case {
        qint32 before, after;
    } cases[] = {{0, 0}, {1, 2}, {2, 2}, {7, 7}, {-1, -1}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        TSettingsRec rec = StartupSettings(ChartFont());
        rec.PrintSettingsMarker = c.before;
        ASSERT_TRUE(SaveSettingsFile(dir.filePath("kalvitor.kvs"), rec));
        EXPECT_EQ(rec.PrintSettingsMarker, c.after);
        EXPECT_EQ(FromBytes(ReadFile(dir.filePath("kalvitor.kvs"))).PrintSettingsMarker, c.after);
    }
}

// With marker 0, bytes 0..3 and the whole print part from offset 60 on are written as zeros.
TEST(SettingsFile, SaveWithoutPrintSettingsWritesZeroPrintFields) {
    QTemporaryDir dir;
    TSettingsRec rec = StartupSettings(ChartFont());
    ASSERT_TRUE(SaveSettingsFile(dir.filePath("kalvitor.kvs"), rec));
    const QByteArray image = ReadFile(dir.filePath("kalvitor.kvs"));
    ASSERT_EQ(image.size(), 220);
    EXPECT_EQ(image.left(4), QByteArray(4, '\0'));
    EXPECT_EQ(image.mid(60), QByteArray(160, '\0'));
}

// The parent folders along the path are created first.
TEST(SettingsFile, SaveCreatesAMissingConfigurationFolder) {
    QTemporaryDir dir;
    TSettingsRec rec = FullRecord();
    const QString path = dir.filePath("config/kalvitor/kalvitor.kvs");
    ASSERT_TRUE(SaveSettingsFile(path, rec));
    EXPECT_EQ(ReadFile(path).size(), 220);
}

// A folder occupies the file's path. The marker still steps from 1 to 2, the folder and its
// contents stay as they were, and no stray file is left beside it.
TEST(SettingsFile, FailedSaveKeepsTheMarkerStepAndTouchesNothing) {
    QTemporaryDir dir;
    const QString blocked = dir.filePath("kalvitor.kvs");
    ASSERT_TRUE(QDir().mkdir(blocked)); // a folder where the file should go
    ASSERT_TRUE(WriteFile(QDir(blocked).filePath("inside"), "keep"));
    TSettingsRec rec = FullRecord();
    rec.PrintSettingsMarker = 1;
    EXPECT_FALSE(SaveSettingsFile(blocked, rec));
    EXPECT_EQ(rec.PrintSettingsMarker, 2);
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_EQ(ReadFile(QDir(blocked).filePath("inside")), "keep");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // The parent on the path is a plain file, so saving must fail and leave that file's text
    // unchanged.
    ASSERT_TRUE(WriteFile(dir.filePath("plain"), "not a folder"));
    EXPECT_FALSE(SaveSettingsFile(dir.filePath("plain/kalvitor.kvs"), rec));
    EXPECT_EQ(ReadFile(dir.filePath("plain")), "not a folder");
}

// Once the folder is made read-only, saving fails and the earlier image must still be intact
// afterwards.
TEST(SettingsFile, FailedSaveLeavesTheOldFileWhole) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir dir;
    const QString path = dir.filePath("kalvitor.kvs");
    TSettingsRec old = FullRecord();
    ASSERT_TRUE(SaveSettingsFile(path, old));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    TSettingsRec changed = StartupSettings(ChartFont());
    EXPECT_FALSE(SaveSettingsFile(path, changed));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(ReadFile(path), FullRecordImage());
}

// An empty file still loads successfully and changes nothing. Bytes past 220, even a 10 MiB tail,
// are ignored.
TEST(SettingsFile, LoadOverlaysWhatTheFileHolds) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        TSettingsRec expected;
    };
    QByteArray forty(40, '\0');
    Put(forty, 0, {2, 0, 0, 0});
    PutText(forty, 4, "Courier New");
    Put(forty, 36, {14, 0, 0, 0});
    TSettingsRec fortyRec = StartupSettings(ChartFont());
    fortyRec.PrintSettingsMarker = 2;
    fortyRec.ScreenFontName = "Courier New";
    fortyRec.ScreenFontSize = 14;
    QByteArray huge = FullRecordImage();
    huge.append(QByteArray(10 * 1024 * 1024, '\xEE'));

    const Case cases[] = {
        {"empty", QByteArray(), StartupSettings(ChartFont())},
        {"forty", forty, fortyRec},
        {"full", FullRecordImage(), FullRecord()},
        {"huge", huge, FullRecord()},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(WriteFile(path, c.bytes));
        TSettingsRec rec = StartupSettings(ChartFont());
        EXPECT_TRUE(LoadSettingsFile(path, rec)) << c.name;
        EXPECT_EQ(rec, c.expected) << c.name;
    }
}

// A missing file, a directory or an empty path each return false and leave the record as it was.
TEST(SettingsFile, LoadFailsSilentlyAndKeepsTheRecord) {
    QTemporaryDir dir;
    TSettingsRec rec = StartupSettings(ChartFont());
    EXPECT_FALSE(LoadSettingsFile(dir.filePath("missing.kvs"), rec));
    EXPECT_FALSE(LoadSettingsFile(dir.path(), rec));
    EXPECT_FALSE(LoadSettingsFile(QString(), rec));
    EXPECT_EQ(rec, StartupSettings(ChartFont()));
}
