#pragma once

#include "FontSpec.h"

#include <QByteArray>
#include <QString>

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
