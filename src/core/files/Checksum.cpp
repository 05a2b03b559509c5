/*
 * Computes a CRC-32 with eight lookup tables built at compile time. It folds in eight bytes a
 * step, then any remaining bytes one at a time.
 */
#include "files/Checksum.h"

#include <QtEndian>

#include <array>

namespace {
// Eight bytes a step: whole races and their files are checked.
using TCrcTables = std::array<std::array<quint32, 256>, 8>;

constexpr TCrcTables MakeCrcTables() {
    TCrcTables tables{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        tables[0][i] = crc;
    }
    for (size_t slice = 1; slice < tables.size(); ++slice)
        for (size_t i = 0; i < 256; ++i)
            tables[slice][i] = (tables[slice - 1][i] >> 8) ^ tables[0][tables[slice - 1][i] & 0xFF];
    return tables;
}

constexpr TCrcTables kCrcTables = MakeCrcTables();
} // namespace

quint32 Crc32(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    qsizetype left = bytes.size();
    // Starting at all ones and inverting at the end follows the usual CRC-32, so empty input gives
    // 0.
    quint32 crc = ~0u;
    const TCrcTables& t = kCrcTables;
    for (; left >= 8; p += 8, left -= 8) {
        // The words are read little-endian, so the result does not depend on the host's byte
        // order.
        const quint32 low = qFromLittleEndian<quint32>(p) ^ crc;
        const quint32 high = qFromLittleEndian<quint32>(p + 4);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; left > 0; ++p, --left)
        crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xFF];
    return ~crc;
}
