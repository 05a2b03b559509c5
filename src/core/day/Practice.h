#pragma once

#include "day/Classification.h"
#include "model/DateTime.h"
#include "model/TimeList.h"

#include <QString>

#include <optional>
#include <vector>

class TEntryList;
class TStringGrid;

struct TPracticeRow {
    int Position = 0; // from 1; 0 for a rider without a timed lap
    QString StartNumber;
    QString Name;
    std::optional<TDateTime> BestLap;
    int BestLapNo = 0;
    std::optional<TDateTime> SetAt; // the passing that ended the best lap
    std::optional<TDateTime> Gap;   // behind the fastest rider
    bool MissedPractice = false;    // entered in the class but never on the chart: starts last, marked
};

// A timed race ranked by each rider's best lap, equal laps by the one set first; riders on the chart without a
// timed lap follow in chart order, and riders entered in the class who never passed the line follow last, in the
// entry list's order, marked as missing the practice. Lap times follow the cell readout (a rider's c-th time-list
// entry ends lap c). The order is also the start order of the next moto.
std::vector<TPracticeRow> PracticeRanking(const TStringGrid& grid, const TTimeList& timeList, TDateTime raceStart,
                                          const TEntryList& entries, const QString& className);

// The start order a moto gives the next one: its riders with a position first, in order, then the others.
std::vector<QString> StartOrderFromMoto(const TRaceClassification& moto);

// The classification at the end of lap `lap` after a red flag, each rider counted at his own passing of that lap
// (also when he passed after the leader): the riders ranked by laps completed up to lap `lap` and,
// within a lap, in the order they completed it. Nothing when the chart has no such lap.
std::optional<TRaceClassification> RedFlagResult(const TStringGrid& grid, int lap, const TEntryList& entries,
                                                 const QString& className);

// The laps the leader completed on the chart: the last lap a red-flag result can be taken at.
int LeaderLaps(const TStringGrid& grid);
// The lap a red-flag result is first offered at: the race counts as it stood at the end of the lap before the one the
// red flag stopped, so one short of the leader's laps, and at least lap 1. 0 without a lap on the chart.
int OfferedRedFlagLap(const TStringGrid& grid);

// "Uitslag na ronde 7 (rode vlag)".
QString RedFlagTitle(int lap);
