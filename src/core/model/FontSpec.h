#pragma once

#include <QString>

// A font as the settings record keeps it, free of any display: face, size in points, colour and style.
struct TFontSpec {
    QString Name;
    qint32 Size = 0;
    quint32 Color = 0; // red in the lowest byte; top bit set: system colour n
    quint8 Style = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strike-out

    friend bool operator==(const TFontSpec&, const TFontSpec&) = default;
};

// The colour value meaning "the system's window text colour": the chart's colour at start-up, and the colour a
// fresh font has.
inline constexpr quint32 kWindowTextColor = 0x80000008u;

inline constexpr quint8 fsBold = 1;
inline constexpr quint8 fsItalic = 2;
inline constexpr quint8 fsUnderline = 4;
inline constexpr quint8 fsStrikeOut = 8;
