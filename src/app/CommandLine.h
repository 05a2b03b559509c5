#pragma once

#include <QString>
#include <QStringList>

// What the window program's command line asks for.
struct TCommandLine {
    enum class TAction { Run, Help, Version, UsageError };
    TAction Action = TAction::Run;
    QString RaceFile; // absolute; empty for a new, empty race
    QString Error;    // the usage error, for UsageError
};

// Reads the arguments after the program name. Help and version win over anything else on the line, so they can be
// answered before Qt has taken its own options (and before there is a display); parse again once it has, to find
// the race file and any usage error.
TCommandLine ParseCommandLine(const QStringList& args);

// Prints the help, the version or the usage error on the terminal; answers the exit status.
int AnswerOnTerminal(const TCommandLine& commandLine);

QString CommandLineUsage();
