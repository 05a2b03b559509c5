/*
 * Converts between Qt's fonts and colours and the plain TFontSpec and 32-bit colour values the
 * settings record stores. A colour value packs red, green and blue into its three low bytes, while
 * a value with the top bit set names a palette role instead. ColorSpecFromQColor never sets that
 * bit, so a palette colour that is read back through it is stored as an explicit colour.
 */
#include "QtFonts.h"

#include <QFontInfo>

#include <cmath>

TFontSpec FontSpecFromQFont(const QFont& font, quint32 color) {
    TFontSpec stored;
    stored.Name = font.family();
    // Fonts set in pixels report no point size of their own; the matched font knows it.
    stored.Size =
        font.pointSize() > 0 ? font.pointSize() : static_cast<qint32>(std::lround(QFontInfo(font).pointSizeF()));
    stored.Color = color;
    stored.Style = static_cast<quint8>((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) |
                                       (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0));
    return stored;
}

QFont QFontFromFontSpec(const TFontSpec& stored) {
    QFont font(stored.Name);
    // A stored size of 0 or less leaves Qt's default point size in place.
    if (stored.Size > 0)
        font.setPointSize(stored.Size);
    font.setBold(stored.Style & fsBold);
    font.setItalic(stored.Style & fsItalic);
    font.setUnderline(stored.Style & fsUnderline);
    font.setStrikeOut(stored.Style & fsStrikeOut);
    return font;
}

QColor QColorFromSpec(quint32 color, const QPalette& palette) {
    // The low byte picks the palette role; any byte not listed falls back to the window text
    // colour.
    if (color & 0x80000000u) {
        switch (color & 0xFFu) {
        case 5:
            return palette.color(QPalette::Base);
        case 13:
            return palette.color(QPalette::Highlight);
        case 14:
            return palette.color(QPalette::HighlightedText);
        case 15:
            return palette.color(QPalette::Button);
        case 18:
            return palette.color(QPalette::ButtonText);
        default:
            return palette.color(QPalette::WindowText);
        }
    }
    // For example 0x000080FF gives red 255, green 128, blue 0.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

quint32 ColorSpecFromQColor(const QColor& color) {
    return static_cast<quint32>(color.red()) | (static_cast<quint32>(color.green()) << 8) |
           (static_cast<quint32>(color.blue()) << 16);
}
