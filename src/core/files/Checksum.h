#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// CRC-32 as zip and PNG use it (reflected, polynomial 0xEDB88320).
quint32 Crc32(QByteArrayView bytes);

// What a file held when it was read or written: its size and checksum, so a later look can tell whether it still
// holds exactly that. A file that was not there has size -1.
struct TFilePrint {
    qint64 Size = -1;
    quint32 Checksum = 0;

    static TFilePrint Of(QByteArrayView bytes) { return {bytes.size(), Crc32(bytes)}; }
    friend bool operator==(const TFilePrint&, const TFilePrint&) = default;
};
