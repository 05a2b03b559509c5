#pragma once

#include "day/Classification.h"
#include "day/Points.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One moto of a rider on the day result.
struct TMotoCell {
    std::optional<int> Position; // after penalties; none without a position
    TRiderStatus Status = TRiderStatus::NotStarted;
    int PenaltyPlaces = 0;
    int PenaltyLaps = 0;
    int Points = 0;
    int PenaltyMs = 0;
    bool PenaltyMsApplied = false;
};

// "DSQ", "uitgevallen", and a penalty in the race sheet's words ("2 pl. straf", "1 rnd. straf", "10 s straf", with
// " (geen tijden)" where the race had no times to apply it to), joined by ", ": the status as the day sheet and the
// red-flag sheet show it beside the position.
QString MotoCellStatusText(const TMotoCell& cell);

struct TDayRider {
    QString StartNumber;
    QString Name;
    std::vector<TMotoCell> Motos; // one per moto of the class, in order
    int Total = 0;
    int Position = 0;  // on the day, from 1; riders tied on every count share it
    QString TieReason; // "gelijk: laatste manche beslist" when the total was equal to a neighbour's
};

struct TClassDayResult {
    QString ClassName;
    QStringList MotoNames;         // "Manche 1", "Manche 2", ...
    std::vector<TDayRider> Riders; // in day order
    bool LowestWins = false;       // the total is a sum of positions
};

// Adds up the motos of a class. Riders are matched by start number (blanks and ASCII letter case do not count);
// a rider who rode only some motos appears with the others as not started.
TClassDayResult ComputeClassDayResult(const QString& className, const std::vector<TRaceClassification>& motos,
                                      const TDayRules& rules);
