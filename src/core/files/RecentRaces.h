#pragma once

#include <QString>
#include <QStringList>

inline constexpr int kMaxRecentRaces = 5;

// The races opened last, newest first: `path` goes to the front, once, and the list keeps at most five. Paths are
// compared as given; callers pass absolute, clean paths.
QStringList AddRecentRace(const QStringList& recent, const QString& path);
// The list without `path`.
QStringList RemoveRecentRace(const QStringList& recent, const QString& path);
// A list read back from the preferences, made safe to show: empty entries and repeats dropped, at most five.
QStringList CleanRecentRaces(const QStringList& stored);
