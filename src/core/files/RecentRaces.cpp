/*
 * Keeps the recent-races list newest first, without empty or repeated paths, and at most
 * kMaxRecentRaces long.
 */
#include "files/RecentRaces.h"

QStringList AddRecentRace(const QStringList& recent, const QString& path) {
    if (path.isEmpty())
        return CleanRecentRaces(recent);
    return CleanRecentRaces(QStringList{path} + recent);
}

QStringList RemoveRecentRace(const QStringList& recent, const QString& path) {
    QStringList list = recent;
    list.removeAll(path);
    return list;
}

QStringList CleanRecentRaces(const QStringList& stored) {
    QStringList list;
    for (const QString& path : stored) {
        // Once the cap is reached, all remaining entries are dropped.
        if (list.size() == kMaxRecentRaces)
            break;
        if (!path.isEmpty() && !list.contains(path))
            list << path;
    }
    return list;
}
