#include "Preferences.h"

#include "files/DurableWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString& ChosenFile() {
    static QString path;
    return path;
}

struct TWarning {
    std::function<void(const QString&)> Warn;
    bool Given = false;
};

TWarning& Warning() {
    static TWarning warning;
    return warning;
}

// QSettings only says that it failed; the folder says why.
QString WhyNotWritten(const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    if (const TFileWrite probe = ProbeFolder(folder); !probe)
        return probe.Reason;
    return SystemErrorText(EACCES);
}
} // namespace

namespace Preferences {
void TCloser::operator()(QSettings* settings) const {
    settings->sync();
    TWarning& warning = Warning();
    if (settings->status() == QSettings::AccessError && warning.Warn && !warning.Given) {
        warning.Given = true;
        const QString file = settings->fileName();
        warning.Warn(QStringLiteral("Let op: de voorkeuren (laatst geopende races, plaats van het venster) kunnen niet "
                                    "worden bewaard in %1 (%2).")
                         .arg(QDir::toNativeSeparators(file), WhyNotWritten(file)));
    }
    delete settings;
}

QString FilePath() {
    if (!ChosenFile().isEmpty())
        return ChosenFile();
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/kalvitor.conf");
}

THandle Open() {
    return THandle(new QSettings(FilePath(), QSettings::IniFormat));
}

void SetWriteWarning(std::function<void(const QString& message)> warn) {
    Warning() = {std::move(warn), false};
}

void SetFile(const QString& path) {
    ChosenFile() = path;
}
} // namespace Preferences
