#pragma once

#include <optional>

#include <QString>
#include <QStringList>

struct TSettingsRec;

// The result options a script sets on the command line: --result-flags N, --min-lap-percent P, --extra-laps E. Each
// overrides that field of the settings, defaults or --settings file alike, within the ranges the window's result
// options dialog allows.
struct TResultOptionArgs {
    std::optional<qint32> ResultFlags;
    std::optional<qint32> MinLapPercent;
    std::optional<qint32> ExtraLaps;
};

struct TResultOptionTaken {
    bool Taken = false; // args[i] was one of the three options
    QString Error;      // a usage error: the value is missing or out of range
};

// Takes the option at args[i] with its value when it is one of the three, moving `i` onto the value.
TResultOptionTaken TakeResultOption(const QStringList& args, qsizetype& i, TResultOptionArgs& options);
void ApplyResultOptions(const TResultOptionArgs& options, TSettingsRec& settings);
