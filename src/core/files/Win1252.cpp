/*
 * Translates between Windows-1252 bytes and UTF-16, one byte or unit at a time. Bytes 0x80 to 0x9F
 * go through kHigh, and every other byte is the character of the same value. Encoding does the
 * reverse, searching kHigh for units that have no direct byte.
 */
#include "files/Win1252.h"

#include <array>

namespace {
// Bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

char16_t DecodeWin1252Byte(unsigned char byte) {
    return (byte >= 0x80 && byte <= 0x9F) ? kHigh[byte - 0x80] : char16_t(byte);
}

char EncodeWin1252Char(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    // A linear search over the 32 entries; a unit that kHigh does not list becomes '?'.
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == unit)
            return static_cast<char>(0x80 + i);
    return '?';
}

QString DecodeWin1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(DecodeWin1252Byte(static_cast<unsigned char>(bytes[i])));
    return text;
}

QByteArray EncodeWin1252(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is one character without a byte: one "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        out[n++] = EncodeWin1252Char(c.unicode());
    }
    // A surrogate pair gives one byte for two units, so "a", a pair and "b" (four units) shrink to
    // the three bytes "a?b".
    bytes.truncate(n);
    return bytes;
}
