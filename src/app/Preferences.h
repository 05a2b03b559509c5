#pragma once

#include <memory>

#include <QSettings>
#include <QString>

// What the program remembers by itself from one run to the next (the races opened last, the window's place),
// apart from the settings record, which only the operator's command saves. An INI file in the user's
// configuration folder: ~/.config/Kalvitor/kalvitor.conf.
namespace Preferences {
std::unique_ptr<QSettings> Open();
QString FilePath();

// For tests: keep the preferences in this file, never in the user's. Empty goes back to the user's file.
void SetFile(const QString& path);
} // namespace Preferences
