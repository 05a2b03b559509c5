#pragma once

#include <functional>
#include <memory>

#include <QSettings>
#include <QString>

// What the program remembers by itself from one run to the next (the races opened last, the window's place),
// apart from the settings record, which only the operator's command saves. An INI file in the user's
// configuration folder: ~/.config/Kalvitor/kalvitor.conf.
namespace Preferences {
// Writes what was set when the handle goes, and tells the warning handler when that failed.
struct TCloser {
    void operator()(QSettings* settings) const;
};
using THandle = std::unique_ptr<QSettings, TCloser>;

THandle Open();
QString FilePath();

// Called the first time in a run (or since it was set) that the preferences cannot be written, or cannot be used at
// all because something other than a regular file stands at their name or their lock's (they are then kept for the
// run only), with a message naming the file and the reason; later failures say nothing more. Empty: nobody is told.
void SetWriteWarning(std::function<void(const QString& message)> warn);

// For tests: keep the preferences in this file, never in the user's. Empty goes back to the user's file.
void SetFile(const QString& path);
} // namespace Preferences
