/*
 * Converts the settings record to and from its fixed 220-byte little-endian file image, and finds,
 * loads and saves the file. VisitFields is the single list of fields and offsets: SettingsToBytes
 * encodes each field into a zeroed image, and OverlaySettingsBytes decodes whatever part of each
 * field the input covers. Anything the input does not cover stays as the record held it, so
 * loading lays the file over the record as passed in.
 */
#include "files/Settings.h"

#include "files/FileRead.h"
#include "files/Win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>

namespace {
// A short string on disk: a length byte and `capacity` character bytes.
struct TShortString {
    // Refers to the record's own string, so a decode writes straight into the record.
    QString& text;
    int capacity;
};
// The read-only twin, used when the record being encoded is const.
struct TConstShortString {
    const QString& text;
    int capacity;
};

TShortString Str(QString& text, int capacity) {
    return {text, capacity};
}
// Overload resolution on the record's constness picks the wrapper, so one VisitFields serves both
// encoding and decoding.
TConstShortString Str(const QString& text, int capacity) {
    return {text, capacity};
}

// Every field with its file offset, in file order; the gaps are padding.
template <class Rec, class Visit> void VisitFields(Rec& rec, Visit&& visit) {
    // Each string takes a length byte plus its capacity: the font name at 4 ends at 36, and the
    // own text at 132 ends at 213. PrintFlags at 216 ends exactly at 220. The one-byte style at 44
    // leaves 45 to 47 as padding.
    visit(0, rec.PrintSettingsMarker);
    visit(4, Str(rec.ScreenFontName, kFontNameCapacity));
    visit(36, rec.ScreenFontSize);
    visit(40, rec.ScreenFontColor);
    visit(44, rec.ScreenFontStyle);
    visit(48, rec.ResultFlags);
    visit(52, rec.MinLapPercent);
    visit(56, rec.ExtraLaps);
    visit(60, Str(rec.PrintFontName, kFontNameCapacity));
    visit(92, rec.PrintFontSize);
    visit(96, rec.PrintFontColor);
    visit(100, rec.PrintFontStyle);
    visit(104, rec.PrintOrientation);
    visit(108, rec.ResultColor);
    visit(112, rec.ShadePercent);
    visit(116, rec.MarginLeft);
    visit(120, rec.MarginRight);
    visit(124, rec.MarginTop);
    visit(128, rec.MarginBottom);
    visit(132, Str(rec.OwnText, kOwnTextCapacity));
    visit(216, rec.PrintFlags);
}

template <class Int> QByteArray EncodeField(Int value) {
    // Exactly sizeof(Int) bytes, so the one-byte styles take one byte and every 32-bit field takes
    // four.
    QByteArray bytes(sizeof(Int), '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray EncodeField(TConstShortString s) {
    // The cut to capacity is in bytes, after encoding: a 40-character name gives 31 bytes, a
    // length byte of 31 and 32 bytes in all, with any unused tail left zero.
    const QByteArray text = EncodeWin1252(s.text).left(s.capacity);
    QByteArray bytes(s.capacity + 1, '\0');
    bytes[0] = static_cast<char>(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + 1);
    return bytes;
}

QByteArray EncodeField(TShortString s) {
    return EncodeField(TConstShortString{s.text, s.capacity});
}

template <class Int> void DecodeField(const QByteArray& bytes, Int& value) {
    // Reads the first sizeof(Int) bytes; OverlayField always passes the field's full encoding, so
    // they are present.
    value = qFromLittleEndian<Int>(bytes.constData());
}

void DecodeField(const QByteArray& bytes, TShortString s) {
    // The length byte is outside input: never let it reach past the string's own bytes.
    const int length = std::min<int>(static_cast<unsigned char>(bytes[0]), s.capacity);
    // A length byte of 200 in the font name reads only 31 characters.
    s.text = DecodeWin1252(bytes.mid(1, length));
}

// A field the input reaches only in part keeps its own bytes where the input stops.
template <class Field> void OverlayField(const QByteArray& input, int offset, Field& field) {
    // A field starting at or past the input's end keeps its value untouched.
    if (offset >= input.size())
        return;
    QByteArray bytes = EncodeField(field);
    // With 38 input bytes, ScreenFontSize at 36 takes its two low bytes from the input and its two
    // high bytes from its current value.
    const auto covered = std::min(bytes.size(), input.size() - offset);
    std::copy_n(input.constData() + offset, covered, bytes.begin());
    DecodeField(bytes, field);
}

} // namespace

TSettingsRec StartupSettings(const TFontSpec& screenFont) {
    TSettingsRec rec;
    StoreScreenFont(rec, screenFont);
    rec.ResultFlags = 3;
    rec.MinLapPercent = 50;
    rec.ExtraLaps = 1;
    return rec;
}

void StoreScreenFont(TSettingsRec& rec, const TFontSpec& font) {
    rec.ScreenFontName = font.Name.left(kFontNameCapacity);
    rec.ScreenFontSize = font.Size;
    rec.ScreenFontColor = font.Color;
    rec.ScreenFontStyle = font.Style;
}

TFontSpec ScreenFontFromSettings(const TSettingsRec& rec) {
    constexpr quint8 knownStyles = fsBold | fsItalic | fsUnderline | fsStrikeOut;
    return TFontSpec{rec.ScreenFontName,
                     std::clamp<qint32>(rec.ScreenFontSize, kMinScreenFontPoints, kMaxScreenFontPoints),
                     rec.ScreenFontColor, static_cast<quint8>(rec.ScreenFontStyle & knownStyles)};
}

QByteArray SettingsToBytes(const TSettingsRec& rec) {
    QByteArray image(kSettingsRecSize, '\0');
    VisitFields(rec, [&image](int offset, auto field) {
        const QByteArray bytes = EncodeField(field);
        std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
    });
    return image;
}

void OverlaySettingsBytes(TSettingsRec& rec, const QByteArray& bytes) {
    const QByteArray input = bytes.left(kSettingsRecSize);
    // auto&& binds integer fields to the record's members themselves, so OverlayField's decode
    // changes the record.
    VisitFields(rec, [&input](int offset, auto&& field) { OverlayField(input, offset, field); });
}

QString SettingsFilePath(const QString& executableFolder, const QString& configFolder) {
    const QDir exeDir(executableFolder);
    const QFileInfo folder(executableFolder);
    // An existing file next to the executable wins even when that folder is read-only.
    if (QFileInfo::exists(exeDir.filePath(kSettingsFileName)) || (folder.isDir() && folder.isWritable()))
        return exeDir.filePath(kSettingsFileName);
    return QDir(configFolder).filePath(kSettingsFileName);
}

QString SettingsFilePath(const QString& executableFolder) {
    return SettingsFilePath(executableFolder, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString HelpFilePath(const QString& settingsPath, const QString& extension) {
    const qsizetype at = settingsPath.indexOf(QStringLiteral(".kvs"));
    if (at < 0)
        return QString();
    // "/x/kalvitor.kvs" becomes "/x/kalvitor.html"; only the first ".kvs" is removed, wherever it
    // stands in the path.
    return QString(settingsPath).remove(at, 4) + extension;
}

bool LoadSettingsFile(const QString& path, TSettingsRec& rec) {
    const TFileRead read = ReadRegularFile(path, kSettingsRecSize, false);
    if (!read.Ok())
        return false;
    OverlaySettingsBytes(rec, read.Bytes);
    return true;
}

TFileWrite SaveSettingsFile(const QString& path, TSettingsRec& rec) {
    if (rec.PrintSettingsMarker == 1)
        rec.PrintSettingsMarker = 2;
    // The configuration folder need not exist yet on a first save.
    if (TFileWrite made = MakeFolder(QFileInfo(path).absolutePath()); !made)
        return made;
    return WriteFileDurably(path, SettingsToBytes(rec));
}
