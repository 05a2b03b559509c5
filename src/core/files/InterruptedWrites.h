#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct TInterruptedWrites {
    QStringList Removed;
    // Temporaries of a target that is missing: perhaps the only copy of something, so left where they are, for the
    // operator to be told.
    QStringList OnlyCopies;
};

// A durable write that was killed halfway leaves its temporary file beside the target. Such a file is recognised by its
// name and removed once it is older than any write still running could be and its target exists, so the target holds
// the last complete write. One whose target is missing may be the only copy of something and is left where it is.
TInterruptedWrites RemoveInterruptedWrites(const QStringList& targets, const QDateTime& now);

// A write in progress renews its temporary file all the time; one untouched this long belongs to no running write.
constexpr qint64 kInterruptedWriteAgeSeconds = 120;
