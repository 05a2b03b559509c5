#pragma once

#include <QByteArray>
#include <QString>

// Why a file could not be read.
enum class TReadFault {
    None,
    Open,       // missing, no permission, ...
    NotRegular, // a folder, FIFO, device or socket: refused before a single byte is read
    Read,       // opened, but reading failed
    TooLarge    // longer than the limit, when a longer file is refused
};

struct TFileRead {
    QByteArray Bytes;
    TReadFault Fault = TReadFault::None;
    QString Reason; // Dutch, for the operator, when it failed

    bool Ok() const { return Fault == TReadFault::None; }
};

// The one way this program reads a file. Only a regular file is read: the file is opened without waiting (a FIFO
// nobody writes to would otherwise block the open for good) and its kind checked on the open file before anything
// is read. At most `limit` bytes are read; with `refuseLonger` a longer file is TooLarge instead of being cut.
TFileRead ReadRegularFile(const QString& path, qint64 limit, bool refuseLonger);
