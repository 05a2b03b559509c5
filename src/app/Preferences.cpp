#include "Preferences.h"

#include "files/DurableWrite.h"
#include "files/FileRead.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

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

void WarnOnce(const QString& file, const QString& reason) {
    TWarning& warning = Warning();
    if (!warning.Warn || warning.Given)
        return;
    warning.Given = true;
    warning.Warn(QStringLiteral("Let op: de voorkeuren (laatst geopende races, plaats van het venster) kunnen niet "
                                "worden bewaard in %1 (%2).")
                     .arg(QDir::toNativeSeparators(file), reason));
}

// QSettings opens its file and the lock beside it as they are: a FIFO there would stop the program for good at
// start-up, a device would be read without end, and a folder as the lock makes it wait for ever. Such a name is
// looked at without waiting and without reading (nothing at all is read with a limit of none). Says which name
// and why, when one of them is no regular file.
std::optional<std::pair<QString, QString>> Unusable(const QString& file) {
    for (const QString& path : {file, file + QStringLiteral(".lock")}) {
        const TFileRead look = ReadRegularFile(path, 0, false);
        if (look.Fault == TReadFault::NotRegular)
            return std::pair{path, look.Reason};
    }
    return std::nullopt;
}

// Where this run keeps its preferences when their own file cannot be used: the races opened and the window's place
// still hold for the run, and nothing touches what stands at the real name.
QString StandInFile() {
    static const QTemporaryDir folder;
    return folder.isValid() ? folder.filePath(QStringLiteral("kalvitor.conf")) : QString();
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
    if (settings->status() == QSettings::AccessError && Warning().Warn && !Warning().Given)
        WarnOnce(settings->fileName(), WhyNotWritten(settings->fileName()));
    delete settings;
}

QString FilePath() {
    if (!ChosenFile().isEmpty())
        return ChosenFile();
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/kalvitor.conf");
}

THandle Open() {
    const QString file = FilePath();
    if (const auto unusable = Unusable(file)) {
        WarnOnce(unusable->first, unusable->second);
        return THandle(new QSettings(StandInFile(), QSettings::IniFormat));
    }
    return THandle(new QSettings(file, QSettings::IniFormat));
}

void SetWriteWarning(std::function<void(const QString& message)> warn) {
    Warning() = {std::move(warn), false};
}

void SetFile(const QString& path) {
    ChosenFile() = path;
}
} // namespace Preferences
