#pragma once

#include <QStringList>

// The day's results on the command line: --day DAGBESTAND, --practice and --red-flag RONDE on a race file.

// Whether the arguments ask for one of them.
bool IsDayCommand(const QStringList& args);
// Runs it and answers the exit status: 0 done, 1 a file that cannot be read or written, 2 wrong use.
int RunDayCommand(const QStringList& args);

// The lines kalvitor-export --help gives them.
extern const char* const kDayUsage;
