#pragma once

#include "day/DayFile.h"
#include "day/DayResult.h"
#include "day/Practice.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct TSettingsRec;

// Lets a caller change a race's classification further before its points are given; `racePath` is the race file.
// The race's own decisions (NAME.status.csv) are already set on it then.
using TClassificationAdjust = std::function<void(const QString& racePath, TRaceClassification& race)>;

struct TDayClassResult {
    TClassDayResult Result;
    bool HasPractice = false;
    std::vector<TPracticeRow> Practice;
    bool HasMoto2StartOrder = false;      // the day takes moto 2's start order from moto 1
    std::vector<QString> Moto2StartOrder; // start numbers, first to start first
    std::vector<int> RedFlagLaps; // per moto the lap it is classified at after a red flag; 0 when it ran its distance
};

struct TDayComputed {
    std::vector<TDayClassResult> Classes;
    QString Error; // "FILE:LINE: ..." naming the day file's line of the race or class at fault
    // The files of this machine that Error names, so a page that shows it can show their names alone.
    QStringList ErrorFiles;
};

// Opens every race of the day (of class `onlyClass` alone when it is not empty) with the result options of
// `settings`, sets each race's decisions (disqualifications, penalties) on its classification and adds up each
// class's motos by the day's rules. A missing race, a file that does not read like a list of start numbers, any of
// the race's files that is there but cannot be used (time names or records, entry list, decisions), a class that
// the race's entry list does not know, a red-flag lap the moto's chart does not have, or an unknown `onlyClass` stop
// the computation with an error: the day is never ranked from less than the race's own commands would use. A penalty
// in time moves a rider where the race has the times for it.
class TRace;

// A moto of the class as the day counts it, with the race's decisions (disqualifications, penalties in places,
// laps and time) set on it: the chart's result, or with `redFlagLap` > 0 the standings at the end of the leader's
// lap `redFlagLap`, a penalty in time then counted from each rider's passing at that lap. Nothing when the chart
// has no such lap.
std::optional<TRaceClassification> ClassifyMoto(const TRace& race, const QString& className, int redFlagLap = 0);

TDayComputed ComputeDay(const TDay& day, const QString& dayPath, const TSettingsRec& settings,
                        const QString& onlyClass = {}, const TClassificationAdjust& adjust = {});
