#pragma once

#include "model/DateTime.h"
#include "model/TimeList.h"

#include <QHash>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TLineSource;
class TStringGrid;

// --- The time list ---

// Gives entry `index` a new record (Reserved 0); whatever it held is replaced. False when there is no such
// entry.
bool PutTimeRecord(TTimeList& list, qint64 index, qint32 lineIndex, TDateTime time, qint32 lap);
// Ends every record; the entries keep their texts, and the caller clears the list.
void FreeTimeRecords(TTimeList& list);
// PassTime of entry `index`; 0 (no time) outside the list and for an entry without record.
TDateTime GetPassTime(const TTimeList& list, qint64 index);
// The time of a rider's lap from the rider's entry `k` that ends it and the entry `p` before it (-1: the
// rider's first lap, which is timed from the race start). Nothing when either entry is missing or has no record,
// and for a first lap while the race has no start.
std::optional<TDateTime> LapDuration(const TTimeList& list, qint64 k, qint64 p, TDateTime raceStart);

// One lap with a time: the lap-th passing of the rider against the rider's passing before it.
struct TTimedLap {
    QString StartNumber;
    int Lap = 0;
    TDateTime Duration = 0;
    int Row = 0; // the position row of its chart cell
};
// Every lap cell of the chart that has a lap time, lap by lap and within a lap by position, as the readout of
// each cell would find it.
std::vector<TTimedLap> TimedLaps(const TStringGrid& grid, const TTimeList& list, TDateTime raceStart);

// Brings the time list back in step with an edited passing list after registration: a corrected start number
// keeps its time, a line without an entry gets one (a record of `now`, its own line, lap 0, unless another
// entry was recorded for that line), a surplus entry goes. Text comparisons are exact.
void AlignTimeRecords(TTimeList& list, const TLineSource& passingList, TDateTime now);

// --- Registration and the status strip ---

// New texts for the timing labels; a label whose text is absent keeps what it shows.
struct TTimingLabels {
    std::optional<QString> Clock;      // race clock
    std::optional<QString> LapTime;    // last lap time / readout
    std::optional<QString> FastestLap; // lap number and time of the fastest lap
    std::optional<QString> FastestBy;  // start number of the fastest lap
};

// The race's timing state. The race object keeps one, feeds it the passings and hands the texts it answers on to
// whoever shows them. A race start of 0 means the race clock has not started.
class TRaceTiming {
public:
    TRaceTiming(const TClock& clock, const QLocale& locale) : clock_(clock), locale_(locale) {}

    TTimeList TimeList;
    TDateTime RaceStart = 0;
    TDateTime FastestLap = 0; // a full date-time value (larger than any lap) until the first lap is timed
    qint32 CircuitLength = 1100;

    bool Registering() const { return registering_; }
    TTimingLabels SwitchOn();
    // Aligns the time list with the passing list as it now stands; the labels stay.
    void SwitchOff(const TLineSource& passingList);
    // The race clock for a timer tick; "0:00:00" while the race has no start yet. A race begun while registration
    // ran has no start, but its clock runs from its first timed passing, so the official sees the heat's time.
    QString ClockText() const;
    TTimingLabels ResetFastestLap();
    // The time-related part of a new race: no times, no start, no fastest lap.
    TTimingLabels NewRace();
    // A flag line was appended at `lineIndex`; recorded whether or not registration is on.
    void AddFlagRecord(qint32 lineIndex);
    // The timing step of a placed passing with registration on. A rider's first timed passing while the race has
    // no start is recorded but has no lap time: the readout is cleared and the fastest lap stays.
    TTimingLabels TimeLivePassing(const QString& startNumber, qint32 lineIndex, qint32 lapColumn, TDateTime t);

private:
    std::optional<TDateTime> LapTimeOf(const QString& startNumber, qint32 lineIndex, qint32 lapColumn, TDateTime t);
    void AppendRecord(const QString& text, qint32 lineIndex, TDateTime t, qint32 lap);

    const TClock& clock_;
    QLocale locale_;
    bool registering_ = false;
    // Where the clock counts from when the race has no start: its first timed passing. No lap is timed from it.
    TDateTime clockStart_ = 0;
};

// --- The readout of a selected cell ---

struct TCellReadout {
    enum class TAction { Keep, Clear, Set };
    TAction Action = TAction::Keep;
    QString Text;

    static TCellReadout Keep() { return {}; }
    static TCellReadout Clear() { return {TAction::Clear, {}}; }
    static TCellReadout Set(const QString& text) { return {TAction::Set, text}; }
    bool operator==(const TCellReadout&) const = default;
};

// Where each rider's entries stand in a time list, texts folded as the chart folds start numbers ("7a" is "7A"), so
// the readout finds a rider's c-th entry without a scan. It depends
// only on the entries' texts and order, not on their records: giving an entry a record (PutTimeRecord) keeps it
// valid. Anything that changes a text, inserts, erases or reorders (alignment, reading a race, a new race)
// needs Build again; entries appended at the end only need Extend, which costs constant time per new entry.
class TTimeListIndex {
public:
    TTimeListIndex() = default;
    explicit TTimeListIndex(const TTimeList& list) { Build(list); }

    void Build(const TTimeList& list);
    // Indexes the entries appended since the last Build or Extend; the earlier ones must be unchanged.
    void Extend(const TTimeList& list);
    // How many entries of the list are indexed; a list of another size is certainly not the indexed one.
    qint64 Size() const { return size_; }

    // Position of the c-th (from 1) entry of `text`, or -1 when it has fewer.
    qint64 Nth(const QString& text, qint64 c) const;
    // Position of the last entry of `text`, or -1 when it has none.
    qint64 Last(const QString& text) const;

private:
    QHash<QString, std::vector<qint64>> positions_; // ascending
    qint64 size_ = 0;
};

// Lap `lap` of `startNumber` as the readout takes it: the rider's lap-th time-list entry (the rider as the chart counts
// him, ASCII letter case folded) less the one before it, or less the race start for lap 1. Nothing when either entry is
// missing or has no record, or the race has no start. `index` must be current for `list`.
std::optional<TDateTime> RiderLapTime(const TTimeList& list, const TTimeListIndex& index, const QString& startNumber,
                                      qint64 lap, TDateTime raceStart);
// From the race start to the last time-list entry of `startNumber` (the rider as the chart counts him, ASCII letter
// case folded); nothing without such an entry, a record on it, or a race start.
std::optional<TDateTime> RiderRaceTime(const TTimeList& list, const TTimeListIndex& index, const QString& startNumber,
                                       TDateTime raceStart);
// The timed laps of TimedLaps handed to `take` one by one, with an index of `list` kept by the caller (one of another
// size is not trusted): a race of a million passings needs no list of them.
void ForEachTimedLap(const TStringGrid& grid, const TTimeList& list, const TTimeListIndex& index, TDateTime raceStart,
                     const std::function<void(const TTimedLap&)>& take);

// From the race start to the lap-th (from 1) time-list entry of `startNumber` (the rider as the chart counts him, ASCII
// letter case folded): his time at the end of that lap. Nothing without such an entry, a record on it, or a race start.
std::optional<TDateTime> RiderTimeAtLap(const TTimeList& list, const TTimeListIndex& index, const QString& startNumber,
                                        qint64 lap, TDateTime raceStart);
// Lap time and average speed behind the chart cell (selCol, selRow): for a lap cell that lap of the rider,
// for an "Uitslag" cell the rider's time from the start to the last timed passing.
TCellReadout ShowCellTime(const TStringGrid& grid, int selCol, int selRow, const TTimeList& list, TDateTime raceStart,
                          qint32 circuitLength, const QLocale& locale);
// The same with an index of `list` kept by the caller. An index whose Size differs from the list's is not
// trusted (a temporary one is built, costing a scan); one that is stale at the same size gives wrong answers.
TCellReadout ShowCellTime(const TStringGrid& grid, int selCol, int selRow, const TTimeList& list,
                          const TTimeListIndex& index, TDateTime raceStart, qint32 circuitLength,
                          const QLocale& locale);
