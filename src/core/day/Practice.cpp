/*
 * Ranks a practice by best lap, derives a start order from a moto, and cuts a chart at a red-flag
 * lap. The grid holds a column per lap, column c for lap c. From row 1 each column lists start
 * numbers in passing order, up to its first empty cell. Start numbers are compared through
 * TEntryList::Key, and only riders of the given class are kept.
 */
#include "day/Practice.h"

#include "chart/KalvitorAlg.h"
#include "model/EntryList.h"
#include "model/StringGrid.h"
#include "timing/Timing.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {
// Times are kept as fractions of a day, so two laps equal to the millisecond seldom come out exactly equal; they are
// compared as the sheet shows them.
qint64 Milliseconds(TDateTime duration) {
    // A fraction of a day times 86,400,000 gives milliseconds: 0.001 day is 86,400 ms.
    return std::llround(duration * 86400000.0);
}

int LastLapColumn(const TStringGrid& grid) {
    const int resultCol = FindColumn(grid, kResultHeader);
    // When no result column is found at index 1 or higher, every column up to the last counts as a
    // lap.
    return resultCol > 0 ? resultCol - 1 : grid.ColCount() - 1;
}
} // namespace

std::vector<TPracticeRow> PracticeRanking(const TStringGrid& grid, const TTimeList& timeList, TDateTime raceStart,
                                          const TEntryList& entries, const QString& className) {
    const TTimeListIndex index(timeList);
    QHash<QString, TPracticeRow> best;
    std::vector<QString> chartOrder;
    QSet<QString> seen;
    const int lastLap = LastLapColumn(grid);
    // Walking from the last lap down, a rider is first seen in the column of his last completed
    // lap. This yields the chart order: most laps first, and within a lap in passing order.
    for (int c = lastLap; c >= 1; --c)
        for (int r = 1; r < grid.RowCount() && !grid.Cell(c, r).isEmpty(); ++r) {
            const QString& number = grid.Cell(c, r);
            if (!seen.contains(TEntryList::Key(number)) && IsInDayClass(entries, className, number)) {
                seen.insert(TEntryList::Key(number));
                chartOrder.push_back(number);
            }
        }
    for (const TTimedLap& lap : TimedLaps(grid, timeList, raceStart)) {
        const qint64 entry = index.Nth(lap.StartNumber, lap.Lap);
        // Laps without a time-list entry, without a record, or with a duration of zero or less are
        // skipped.
        if (entry < 0 || !timeList[static_cast<size_t>(entry)].Record || lap.Duration <= 0)
            continue;
        const TDateTime setAt = timeList[static_cast<size_t>(entry)].Record->PassTime;
        TPracticeRow& row = best[TEntryList::Key(lap.StartNumber)];
        const qint64 ms = Milliseconds(lap.Duration);
        const qint64 bestMs = row.BestLap ? Milliseconds(*row.BestLap) : 0;
        // On equal milliseconds the lap whose passing came first stays best. bestMs is only read
        // when BestLap is set.
        if (!row.BestLap || ms < bestMs || (ms == bestMs && setAt < *row.SetAt)) {
            row.BestLap = lap.Duration;
            row.BestLapNo = lap.Lap;
            row.SetAt = setAt;
        }
    }
    std::vector<TPracticeRow> timed;
    std::vector<TPracticeRow> untimed;
    for (const QString& number : chartOrder) {
        // A rider with no timed lap gets a default row, so an empty BestLap sends him to the
        // untimed list.
        TPracticeRow row = best.value(TEntryList::Key(number));
        row.StartNumber = number;
        row.Name = EntryName(entries, number);
        (row.BestLap ? timed : untimed).push_back(row);
    }
    // Same rule as the selection above; stable_sort keeps chart order for riders equal on both lap
    // and passing time.
    std::stable_sort(timed.begin(), timed.end(), [](const TPracticeRow& a, const TPracticeRow& b) {
        if (Milliseconds(*a.BestLap) != Milliseconds(*b.BestLap))
            return Milliseconds(*a.BestLap) < Milliseconds(*b.BestLap);
        return *a.SetAt < *b.SetAt;
    });
    for (size_t i = 0; i < timed.size(); ++i) {
        timed[i].Position = static_cast<int>(i) + 1;
        // The fastest rider's gap is zero.
        timed[i].Gap = *timed[i].BestLap - *timed.front().BestLap;
    }
    timed.insert(timed.end(), untimed.begin(), untimed.end());
    // Entries never seen on the chart go last; adding them to seen also drops an entry list's
    // repeated numbers.
    for (const TEntry& entry : entries.Entries())
        if (!seen.contains(TEntryList::Key(entry.StartNumber)) && IsInDayClass(entries, className, entry.StartNumber)) {
            seen.insert(TEntryList::Key(entry.StartNumber));
            TPracticeRow row;
            row.StartNumber = entry.StartNumber;
            row.Name = entry.Name;
            row.MissedPractice = true;
            timed.push_back(row);
        }
    return timed;
}

std::vector<QString> StartOrderFromMoto(const TRaceClassification& moto) {
    std::vector<QString> order;
    std::vector<bool> placed(moto.Riders.size(), false);
    // Placed riders come first in PlaceRiders order. The rest follow in the moto's own order of
    // Riders.
    for (const TPlacedRider& rider : PlaceRiders(moto, true)) {
        order.push_back(moto.Riders[static_cast<size_t>(rider.Index)].StartNumber);
        placed[static_cast<size_t>(rider.Index)] = true;
    }
    for (size_t i = 0; i < moto.Riders.size(); ++i)
        if (!placed[i])
            order.push_back(moto.Riders[i].StartNumber);
    return order;
}

std::optional<TRaceClassification> RedFlagResult(const TStringGrid& grid, int lap, const TEntryList& entries,
                                                 const QString& className) {
    // The lap must be a lap column, and the leader (row 1) must have completed it.
    if (lap < 1 || lap > LastLapColumn(grid) || grid.Cell(lap, 1).isEmpty())
        return std::nullopt;
    TRaceClassification race;
    QSet<QString> seen;
    for (int c = lap; c >= 1; --c)
        for (int r = 1; r < grid.RowCount() && !grid.Cell(c, r).isEmpty(); ++r) {
            const QString& number = grid.Cell(c, r);
            if (seen.contains(TEntryList::Key(number)))
                continue;
            seen.insert(TEntryList::Key(number));
            // Numbers from other classes still go into seen, but only class members are added,
            // with laps completed set to the column c.
            if (IsInDayClass(entries, className, number))
                race.Riders.push_back({number, EntryName(entries, number), c, TRiderStatus::Classified, 0});
        }
    return race;
}

int LeaderLaps(const TStringGrid& grid) {
    int laps = 0;
    // Stops at the first lap the leader has no cell for.
    for (int c = 1; c <= LastLapColumn(grid) && !grid.Cell(c, 1).isEmpty(); ++c)
        laps = c;
    return laps;
}

int OfferedRedFlagLap(const TStringGrid& grid) {
    const int laps = LeaderLaps(grid);
    // A leader with 8 laps gives 7, one lap gives 1, and an empty chart gives 0.
    return laps < 1 ? 0 : std::max(laps - 1, 1);
}

QString RedFlagTitle(int lap) {
    return QStringLiteral("Uitslag na ronde %1 (rode vlag)").arg(lap);
}
