/*
 * Finds result columns by their row-0 header and turns short texts back and forth through a
 * byte-wise key stream; AuthorText recovers the stored name with it.
 */
#include "chart/KalvitorAlg.h"

#include "model/StringGrid.h"

#include <array>

int FindColumn(const TStringGrid& grid, const QString& name) {
    int c = grid.ColCount() - 1;
    while (c > 1) {
        if (grid.Cell(c, 0) == name)
            break;
        --c;
    }
    // Columns 0 and 1 are never answered, so 0, the position column, doubles as the answer for
    // none.
    return c > 1 ? c : 0;
}

namespace {
constexpr quint8 kSeedP = 0x5B;
constexpr quint8 kSeedQ = 0xC4;

// "Kalvitor-team" scrambled with mode 1: a length byte and up to 15 characters.
constexpr std::array<quint8, 16> kStoredAuthor = {13,   0xF1, 0x28, 0x17, 0x44, 0x1D, 0x4D, 0x30,
                                                  0x5A, 0xFF, 0x6F, 0x4C, 0x73, 0x6D, 0x00, 0x00};
} // namespace

// Character i (counted from 1) shifts by p when i is odd and by q when even, with p falling and q
// rising by i each step, so mode 0 undoes any other mode. At i = 1, p = 0x5A: code 0x41 scrambles
// to 0x41 − 0x5A = 0xE7 (mod 256), and mode 0 adds 0x5A back.
QString DescrambleText(const QString& text, quint8 mode) {
    const quint8 n = static_cast<quint8>(text.size());
    if (n == 0)
        return text;
    QString out = text;
    quint8 p = kSeedP;
    quint8 q = kSeedQ;
    for (quint8 i = 1; i != 0 && i <= n; ++i) {
        p = static_cast<quint8>(p - i);
        q = static_cast<quint8>(q + i);
        const bool odd = (i % 2) == 1;
        // Only the low 8 bits of each character take part, and the result is stored as that byte
        // value.
        quint8 code = static_cast<quint8>(out[i - 1].unicode());
        if (mode == 0)
            code = odd ? static_cast<quint8>(code + p) : static_cast<quint8>(code - q);
        else
            code = odd ? static_cast<quint8>(code - p) : static_cast<quint8>(code + q);
        out[i - 1] = QChar(char16_t(code));
    }
    return out;
}

QString AuthorText() {
    QString stored;
    // The first byte holds the length, capped at the 15 bytes that follow it.
    const int len = std::min<int>(kStoredAuthor[0], 15);
    for (int i = 1; i <= len; ++i)
        stored.append(QChar(char16_t(kStoredAuthor[static_cast<size_t>(i)])));
    return DescrambleText(stored, 0);
}
