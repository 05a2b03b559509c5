#pragma once

#include <QHash>
#include <QString>

#include <optional>

class TLineSource;

// A line's lap is how many lines up to and including it are its rider: the k-th passing of a rider is his lap k,
// wherever it stands in the list. Riders match as the chart matches them (ASCII letter case ignored); empty lines
// and flag lines are nobody's. Every count of laps over the passing list goes through here.

// Counts the lines of a passing list in list order.
class TLapCounter {
public:
    // Takes the next line; answers its lap, or 0 for a line that is no rider.
    int Take(const QString& line);
    // Gives back a line taken before, the latest first.
    void Untake(const QString& line);
    // The laps counted so far for this rider.
    int LapsOf(const QString& startNumber) const;
    void Clear() { laps_.clear(); }

private:
    QHash<QString, int> laps_;
};

// The index of the line that is the rider's `lap`-th passing; nothing when fewer lines are his, when `lap` < 1 or
// when `startNumber` is empty. A flag text finds the `lap`-th flag line.
std::optional<int> FindPassingLine(const TLineSource& lines, const QString& startNumber, int lap);

// How many times each rider occurs in the first lines of the passing list. Live entry mostly confirms the line after
// the last one it counted, so each passing costs a step of one line, not a pass over the whole list. Any edit above
// the counted lines must be reported through InvalidateFrom.
class TLapCountIndex {
public:
    // Occurrences of `startNumber` (ASCII case ignored) in lines 0 .. line-1.
    int CountBefore(const TLineSource& lines, int line, const QString& startNumber);
    // Lines from `line` on may have changed.
    void InvalidateFrom(int line);

private:
    TLapCounter counter_;
    int covered_ = 0; // lines 0 .. covered_-1 are counted
};
