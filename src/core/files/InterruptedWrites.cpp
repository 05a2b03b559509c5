#include "files/InterruptedWrites.h"

#include "files/DurableWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QStringList RemoveInterruptedWrites(const QStringList& targets, const QDateTime& now) {
    QStringList removed;
    for (const QString& target : targets) {
        const QFileInfo info(target);
        if (!info.isFile())
            continue;
        const QDir dir = info.absoluteDir();
        const QString name = info.fileName();
        // The name filter only narrows the listing; IsTemporaryOf decides.
        const QFileInfoList candidates =
            dir.entryInfoList({name.left(240).replace(u'*', u'?').replace(u'[', u'?') + QStringLiteral(".*")},
                              QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& candidate : candidates) {
            if (!IsTemporaryOf(candidate.fileName(), name))
                continue;
            if (candidate.lastModified().secsTo(now) < kInterruptedWriteAgeSeconds)
                continue;
            if (QFile::remove(candidate.absoluteFilePath()))
                removed << candidate.absoluteFilePath();
        }
        if (!removed.isEmpty())
            SyncFolder(dir.absolutePath());
    }
    return removed;
}
