#pragma once

#include <QString>

#include <vector>

// What the officials decided about one rider in one race: disqualified, or moved back by a penalty in places, in
// laps or in time. The chart's own result never changes; the published sheet applies it.
struct TRiderDecision {
    QString StartNumber;
    bool Disqualified = false;
    int PenaltyPlaces = 0; // places moved back in the ranking
    int PenaltyLaps = 0;   // laps taken off
    int PenaltyMs = 0;     // time added, in milliseconds

    bool IsEmpty() const { return !Disqualified && PenaltyPlaces == 0 && PenaltyLaps == 0 && PenaltyMs == 0; }
    friend bool operator==(const TRiderDecision&, const TRiderDecision&) = default;
};

// Bounds the dialog and a file read back hold penalties to.
inline constexpr int kMaxPenaltyPlaces = 999;
inline constexpr int kMaxPenaltyLaps = 999;
inline constexpr int kMaxPenaltyMs = 24 * 3600 * 1000;

// The decisions of one race, one per rider, riders matched as the chart matches them (ASCII letter case ignored).
class TRaceStatus {
public:
    const std::vector<TRiderDecision>& Riders() const { return riders_; }
    bool IsEmpty() const { return riders_.empty(); }
    const TRiderDecision* Find(const QString& startNumber) const;
    // Replaces the rider's decision; an empty one takes it away. Values outside the bounds are held to them.
    void Set(TRiderDecision status);

    friend bool operator==(const TRaceStatus&, const TRaceStatus&) = default;

private:
    std::vector<TRiderDecision> riders_; // in the order they were first set
};

// How the sheet shows a decision: "DSQ", "2 pl. straf", "1 rnd. straf", "10 s straf", joined by ", ".
QString RiderDecisionText(const TRiderDecision& status);
// Seconds with a decimal comma and no trailing zeros: "10", "2,5".
QString PenaltySecondsText(int ms);
