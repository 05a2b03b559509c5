#include "Preferences.h"

#include <QStandardPaths>

namespace {
QString& ChosenFile() {
    static QString path;
    return path;
}
} // namespace

namespace Preferences {
QString FilePath() {
    if (!ChosenFile().isEmpty())
        return ChosenFile();
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/kalvitor.conf");
}

std::unique_ptr<QSettings> Open() {
    return std::make_unique<QSettings>(FilePath(), QSettings::IniFormat);
}

void SetFile(const QString& path) {
    ChosenFile() = path;
}
} // namespace Preferences
