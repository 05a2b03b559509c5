#pragma once

#include "files/DurableWrite.h"
#include "model/FontSpec.h"

#include <QByteArray>
#include <QString>

inline constexpr int kSettingsRecSize = 220;
inline constexpr int kFontNameCapacity = 31;
inline constexpr int kOwnTextCapacity = 80;

// The options that outlive a run. On disk it is a fixed 220-byte little-endian image (see the offsets in
// Settings.cpp); in memory it is a plain struct.
struct TSettingsRec {
    qint32 PrintSettingsMarker = 0; // 0: no print settings stored; >0: the print fields are valid
    QString ScreenFontName;         // at most 31 characters on disk
    qint32 ScreenFontSize = 0;
    quint32 ScreenFontColor = 0;
    quint8 ScreenFontStyle = 0;
    qint32 ResultFlags = 3;
    qint32 MinLapPercent = 50;
    qint32 ExtraLaps = 1;
    QString PrintFontName;
    qint32 PrintFontSize = 0;
    quint32 PrintFontColor = 0;
    quint8 PrintFontStyle = 0;
    qint32 PrintOrientation = 0; // 0 portrait, 1 landscape, 2 automatic
    quint32 ResultColor = 0;
    qint32 ShadePercent = 0;
    qint32 MarginLeft = 0;
    qint32 MarginRight = 0;
    qint32 MarginTop = 0;
    qint32 MarginBottom = 0;
    QString OwnText; // at most 80 characters on disk
    qint32 PrintFlags = 0;

    friend bool operator==(const TSettingsRec&, const TSettingsRec&) = default;
};

// ResultFlags
inline constexpr qint32 rfMustHaveFinished = 1;
inline constexpr qint32 rfDetermineResult = 2;
inline constexpr qint32 rfShowLaps = 4;
inline constexpr qint32 rfMarkFinished = 8;
inline constexpr qint32 rfWinnerNotFirstFlagged = 16;

// PrintFlags
inline constexpr qint32 pfColorResults = 1;
inline constexpr qint32 pfPageNumbers = 2;
inline constexpr qint32 pfDate = 4;
inline constexpr qint32 pfTime = 8;
inline constexpr qint32 pfFileName = 16;
inline constexpr qint32 pfOwnText = 32;
inline constexpr qint32 pfResultsOnly = 64;
inline constexpr qint32 pfResultsBold = 128;

// Start-up values: the screen font from the chart's font (name cut to 31 characters), result options 3, 50 %
// and 1 extra lap, everything else zero.
TSettingsRec StartupSettings(const TFontSpec& screenFont);
// The screen font command stores the chosen font this way.
void StoreScreenFont(TSettingsRec& rec, const TFontSpec& font);
// A screen font from an outside file is applied within a size that can still be read and still fits the window.
inline constexpr qint32 kMinScreenFontPoints = 6;
inline constexpr qint32 kMaxScreenFontPoints = 72;
// The stored screen font made safe to apply: the size clamped to 6..72 points, unknown style bits dropped.
TFontSpec ScreenFontFromSettings(const TSettingsRec& rec);

// The 220-byte file image. Strings are cut to their capacity; padding and unused string bytes are 0.
QByteArray SettingsToBytes(const TSettingsRec& rec);
// Lays the leading bytes of `bytes` (at most 220) over the record; fields the bytes do not reach keep their
// values. A length byte above its string's capacity counts as the capacity.
void OverlaySettingsBytes(TSettingsRec& rec, const QByteArray& bytes);

inline const QString kSettingsFileName = QStringLiteral("kalvitor.kvs");
// "kalvitor.kvs" in the executable's folder when the file is there or the folder is writable, otherwise in
// `configFolder`.
QString SettingsFilePath(const QString& executableFolder, const QString& configFolder);
// The same with the user's configuration folder (QStandardPaths::AppConfigLocation) as the fallback.
QString SettingsFilePath(const QString& executableFolder);
// The help document beside the settings file: the first ".kvs" taken out and `extension` appended. Empty
// when the path holds no ".kvs" (no help file then).
QString HelpFilePath(const QString& settingsPath, const QString& extension = QStringLiteral(".html"));

// Reads up to 220 bytes over the record. False, with the record untouched, when the file is missing or
// cannot be read; no message, the start-up values simply stay.
bool LoadSettingsFile(const QString& path, TSettingsRec& rec);
// Turns a marker of 1 into 2 (kept even when the save fails), then replaces the file atomically and durably with
// the 220-byte image, creating its folder when needed. On failure the old file is left whole.
TFileWrite SaveSettingsFile(const QString& path, TSettingsRec& rec);
