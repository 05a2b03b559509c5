#pragma once

// Runs kalvitor-export as a user would and keeps what it answered.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

struct TRun {
    int exitCode = -1; // -1 when the tool crashed
    QByteArray out;
    QByteArray err;
};

inline TRun RunExport(const QStringList& args,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KALVITOR_EXPORT_BIN), args);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}
