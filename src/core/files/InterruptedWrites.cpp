/*
 * Scans the folder of each target for its temporaries and deletes the old ones whose target
 * exists. Old temporaries whose target is missing are only listed. Each folder is synced once
 * after any deletion.
 */
#include "files/InterruptedWrites.h"

#include "files/DurableWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TInterruptedWrites RemoveInterruptedWrites(const QStringList& targets, const QDateTime& now) {
    TInterruptedWrites found;
    for (const QString& target : targets) {
        const QFileInfo info(target);
        // A folder or other non-file target is skipped; a missing target is still scanned.
        if (info.exists() && !info.isFile())
            continue;
        const QDir dir = info.absoluteDir();
        const QString name = info.fileName();
        // The name filter only narrows the listing; IsTemporaryOf decides.
        const QFileInfoList candidates =
            dir.entryInfoList({name.left(240).replace(u'*', u'?').replace(u'[', u'?') + QStringLiteral(".*")},
                              QDir::Files | QDir::Hidden | QDir::System);
        bool removed = false;
        for (const QFileInfo& candidate : candidates) {
            if (!IsTemporaryOf(candidate.fileName(), name))
                continue;
            // A temporary touched, say, 90 seconds ago may belong to a running write and stays.
            if (candidate.lastModified().secsTo(now) < kInterruptedWriteAgeSeconds)
                continue;
            if (!info.exists())
                found.OnlyCopies << candidate.absoluteFilePath();
            else if (QFile::remove(candidate.absoluteFilePath())) {
                found.Removed << candidate.absoluteFilePath();
                removed = true;
            }
        }
        // The sync runs only when something was deleted, so the deletions last.
        if (removed)
            SyncFolder(dir.absolutePath());
    }
    return found;
}
