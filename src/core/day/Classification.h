#pragma once

#include "model/DateTime.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TEntryList;
class TRaceStatus;
class TLineSource;
class TStringGrid;

// How a rider's race ended. The chart alone tells ranked riders from those who were not; a status given by the
// officials (disqualified, a penalty) is set on the rider afterwards.
enum class TRiderStatus {
    Classified,    // in the race's result
    NotClassified, // took the flag but is not in the result (too few laps)
    DidNotFinish,  // "uitgevallen": on the chart, no passing after the flag
    NotStarted,    // "niet gestart": rode another race of the class, not this one
    Disqualified,  // "DSQ"
};

// The status as the day sheet shows it; empty for a classified rider.
QString RiderStatusText(TRiderStatus status);

struct TClassifiedRider {
    QString StartNumber; // as on the chart
    QString Name;        // from the entry list, when the race has one
    int Laps = 0;
    TRiderStatus Status = TRiderStatus::Classified;
    int PenaltyPlaces = 0;         // places he is moved back before points are given
    int PenaltyLaps = 0;           // laps taken off (already off Laps)
    int PenaltyMs = 0;             // time added to his race time
    bool PenaltyMsApplied = false; // whether that time could move him: his race has the times for it
};

// Whether a start number belongs to `className`: always without a class or without classes on the list.
bool IsInDayClass(const TEntryList& entries, const QString& className, const QString& startNumber);
// The rider's name on the entry list; empty when he is not on it.
QString EntryName(const TEntryList& entries, const QString& startNumber);

// One race of a class in finishing order: ranked riders first, in result order, then the others with most laps
// first and, within a lap, in the order they completed it.
struct TRaceClassification {
    std::vector<TClassifiedRider> Riders;
};

// The race's classification for one class, from a chart whose result is computed. `lines` and `finishScanStart`
// (as the computation left it) tell riders who took the flag from those who did not. With an entry list that has
// classes and a non-empty `className`, only the riders entered in that class are kept.
TRaceClassification ClassifyChart(const TStringGrid& grid, const TLineSource& lines, int finishScanStart,
                                  const TEntryList& entries, const QString& className);

// The officials' decisions of the race set on its classification: a disqualified rider gets that status, a penalty
// in places is kept for the placing, a penalty in laps takes laps off and puts a classified rider behind those with
// more laps. A penalty in time needs the race's times and is not applied here.
void ApplyRaceDecisions(TRaceClassification& race, const TRaceStatus& status);

// A rider's time from the race start to his last passing, when the race has it.
using TRaceTimeOf = std::function<std::optional<TDateTime>(const QString& startNumber)>;

// The officials' penalties in time set on the classification: a classified rider's time grows by his penalty, and
// the classified riders of his lap count are ordered again by time, when every one of them has a time. Without
// those times the penalty is kept on the rider but moves nobody.
void ApplyTimePenalties(TRaceClassification& race, const TRaceStatus& status, const TRaceTimeOf& raceTime);

// A rider with a position in the race, after penalties.
struct TPlacedRider {
    int Index = 0;    // in TRaceClassification::Riders
    int Position = 0; // from 1
};

// The positions after penalties in places, by the one rule of PlacesAfterPenalties. Only classified riders, and with
// `finishersScore` also those who took the flag unranked, have a position.
std::vector<TPlacedRider> PlaceRiders(const TRaceClassification& race, bool finishersScore);
