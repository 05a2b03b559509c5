#pragma once

#include <QLocale>
#include <QString>

class TRace;
struct TSettingsRec;

// --serve PORT [--replay SPEED]: the live pages of a saved race, or of its passings played again.
struct TServeOptions {
    int Port = -1;          // 0: the system chooses, and the tool says which
    double ReplaySpeed = 0; // 0: no replay; 1: as fast as the race was run; 10: ten times as fast
    QString Listen;         // the address to listen on; empty: every address of this machine
    int MaxPerAddress = 0;  // 0: the server's own cap
    bool HideNames = false; // youth classes
    QString DayFile;        // --with-day: the day's sheets on /dag as well
    QString Event;          // for the result sheet's title
    QString Place;
};

// Serves until SIGINT or SIGTERM; answers the exit status. `race` is the race as opened.
int ServeRace(const TRace& race, const TSettingsRec& settings, const TServeOptions& options, const QLocale& locale);

// Without times a replay goes at this pace, in passings per second at speed 1.
inline constexpr double kReplayUntimedPerSecond = 1.0;
