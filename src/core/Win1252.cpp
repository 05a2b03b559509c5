/*
 * Converts between Windows-1252 bytes and text one byte per character: kHigh covers bytes 0x80 to
 * 0x9F, every other byte is its own code, and encoding searches the table in reverse.
 */
#include "Win1252.h"

#include <array>

namespace {
// Bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// ASCII and 0xA0..0xFF map straight through; table entry i becomes byte 0x80 + i, and any other
// character, surrogates included, becomes "?".
char EncodeChar(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == u)
            return static_cast<char>(0x80 + i);
    return '?';
}
} // namespace

QString DecodeWin1252(const QByteArray& bytes) {
    // Every byte gives exactly one UTF-16 unit, so the text is sized once and filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar((b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : char16_t(b));
    }
    return text;
}

QByteArray EncodeWin1252(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    qsizetype out = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is one character without a byte: one "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        bytes[out++] = EncodeChar(c.unicode());
    }
    // Surrogate pairs make the output shorter than the text, so the buffer sized to text.size() is
    // cut to the bytes written.
    bytes.truncate(out);
    return bytes;
}
