#include "chart/LapCount.h"

#include "model/PassingList.h"

namespace {
bool IsRider(const QString& text) {
    return !text.isEmpty() && !IsFlagLine(text);
}
} // namespace

int TLapCounter::Take(const QString& line) {
    return IsRider(line) ? ++laps_[FoldStartNumber(line)] : 0;
}

void TLapCounter::Untake(const QString& line) {
    if (!IsRider(line))
        return;
    const auto it = laps_.find(FoldStartNumber(line));
    // A count that reaches zero is removed, so LapsOf answers 0 through QHash::value for a rider
    // with no lines left.
    if (it != laps_.end() && --*it <= 0)
        laps_.erase(it);
}

int TLapCounter::LapsOf(const QString& startNumber) const {
    return laps_.value(FoldStartNumber(startNumber));
}

std::optional<int> FindPassingLine(const TLineSource& lines, const QString& startNumber, int lap) {
    if (lap < 1 || startNumber.isEmpty())
        return std::nullopt;
    int seen = 0;
    const int count = lines.LineCount();
    // seen rises only on a match, so the lap-th matching line is answered; lap 2 gives the rider's
    // second line.
    for (int i = 0; i < count; ++i)
        if (SameStartNumber(lines.Line(i), startNumber) && ++seen == lap)
            return i;
    return std::nullopt;
}

int TLapCountIndex::CountBefore(const TLineSource& lines, int line, const QString& startNumber) {
    if (line < covered_)
        InvalidateFrom(0);
    for (; covered_ < line; ++covered_)
        counter_.Take(lines.Line(covered_));
    return counter_.LapsOf(startNumber);
}

void TLapCountIndex::InvalidateFrom(int line) {
    if (line >= covered_)
        return;
    // Counts cannot be taken back line by line without the old text, so start again.
    counter_.Clear();
    covered_ = 0;
}
