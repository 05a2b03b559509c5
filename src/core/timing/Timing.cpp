#include "timing/Timing.h"

#include "chart/KalvitorAlg.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "timing/TimeFormat.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {
const QString kClockAtZero = QStringLiteral("0:00:00");

// A start read from a file may be 0, NaN or worse; only a real moment starts the clock.
bool RaceStarted(TDateTime raceStart) {
    return std::isfinite(raceStart) && raceStart > 0;
}

bool ValidIndex(const TTimeList& list, qint64 index) {
    return index >= 0 && index < static_cast<qint64>(list.size());
}

qint64 LastEntryOf(const TTimeList& list, const QString& text) {
    for (qint64 k = static_cast<qint64>(list.size()) - 1; k >= 0; --k)
        if (SameStartNumber(list[static_cast<size_t>(k)].Text, text))
            return k;
    return -1;
}

bool HasRecord(const TTimeList& list, qint64 index) {
    return ValidIndex(list, index) && list[static_cast<size_t>(index)].Record.has_value();
}

QString ReadoutText(const QString& startNumber, TDateTime duration, qint64 distance, const QLocale& locale) {
    return startNumber + QStringLiteral(": ") + FormatLapTime(duration, locale) + QStringLiteral(" = ") +
           SpeedText(distance, duration, locale);
}

// --- alignment ---

// Walks the passing list once, line i against time-list position i, without shifting the list. The list is
// held as a done part (positions below i, built by appending) and the pending entries of the original list
// (position i onwards, in their original order). Erased entries are only marked. A step can look at the
// pending head, the entry after it and, for its own line, the last entry still recorded for that line.
class TAligner {
public:
    TAligner(TTimeList& list, const TLineSource& lines, TDateTime now)
        : list_(list), lines_(lines), now_(now), lineCount_(lines.LineCount()), source_(std::move(list)),
          entryCount_(static_cast<qint64>(source_.size())) {
        list_.clear();
        size_ = entryCount_;
        next_.resize(static_cast<size_t>(entryCount_ + 1));
        for (qint64 k = 0; k <= entryCount_; ++k)
            next_[static_cast<size_t>(k)] = k;
        doneOf_.assign(static_cast<size_t>(entryCount_), -1);
        erased_.assign(static_cast<size_t>(entryCount_), 0);
        IndexLines();
    }

    void Run() {
        for (qint64 i = 0; i < lineCount_ && head_ < entryCount_; ++i)
            Step(i);
        for (auto& [entry, alive] : done_)
            if (alive)
                list_.push_back(std::move(entry));
        for (qint64 k = head_; k < entryCount_; k = Pending(k + 1))
            list_.push_back(std::move(source_[static_cast<size_t>(k)]));
    }

private:
    // Record line indices never change and new records carry the line being aligned, which is never asked for
    // again; so only original entries are ever found, and the one at the highest position is the highest
    // original index still there (done entries keep their original order and come before the pending ones).
    void IndexLines() {
        lineStart_.assign(static_cast<size_t>(lineCount_ + 1), 0);
        auto lineOf = [&](qint64 k) -> qint64 {
            const auto& record = source_[static_cast<size_t>(k)].Record;
            return record && record->LineIndex >= 0 && record->LineIndex < lineCount_ ? record->LineIndex : -1;
        };
        for (qint64 k = 0; k < entryCount_; ++k)
            if (const qint64 line = lineOf(k); line >= 0)
                ++lineStart_[static_cast<size_t>(line + 1)];
        for (qint64 line = 0; line < lineCount_; ++line)
            lineStart_[static_cast<size_t>(line + 1)] += lineStart_[static_cast<size_t>(line)];
        lineEntries_.resize(static_cast<size_t>(lineStart_[static_cast<size_t>(lineCount_)]));
        std::vector<qint64> fill(lineStart_.begin(), lineStart_.end() - 1);
        for (qint64 k = 0; k < entryCount_; ++k)
            if (const qint64 line = lineOf(k); line >= 0)
                lineEntries_[static_cast<size_t>(fill[static_cast<size_t>(line)]++)] = k;
    }

    // First original index >= k still pending (entryCount_ when none); path compression keeps it near constant.
    qint64 Pending(qint64 k) {
        qint64 root = k;
        while (next_[static_cast<size_t>(root)] != root)
            root = next_[static_cast<size_t>(root)];
        while (next_[static_cast<size_t>(k)] != root) {
            const qint64 up = next_[static_cast<size_t>(k)];
            next_[static_cast<size_t>(k)] = root;
            k = up;
        }
        return root;
    }

    void LeavePending(qint64 k) {
        next_[static_cast<size_t>(k)] = k + 1;
        if (k == head_)
            head_ = Pending(k + 1);
    }

    void PushDone(TTimeEntry entry) { done_.push_back({std::move(entry), true}); }

    void MoveHeadToDone() {
        doneOf_[static_cast<size_t>(head_)] = static_cast<qint64>(done_.size());
        PushDone(std::move(source_[static_cast<size_t>(head_)]));
        LeavePending(head_);
    }

    // Each line is asked for at most once, so skipping its erased entries costs nothing extra overall.
    qint64 LastRecordForLine(qint64 line) {
        const qint64 first = lineStart_[static_cast<size_t>(line)];
        for (qint64 j = lineStart_[static_cast<size_t>(line + 1)] - 1; j >= first; --j) {
            const qint64 k = lineEntries_[static_cast<size_t>(j)];
            if (!erased_[static_cast<size_t>(k)])
                return k;
        }
        return -1;
    }

    // Takes original entry k out of the list, done or pending, and answers its record.
    std::optional<TDataRec> Erase(qint64 k) {
        erased_[static_cast<size_t>(k)] = 1;
        --size_;
        const qint64 d = doneOf_[static_cast<size_t>(k)];
        if (d >= 0) {
            done_[static_cast<size_t>(d)].second = false;
            return done_[static_cast<size_t>(d)].first.Record;
        }
        auto record = source_[static_cast<size_t>(k)].Record;
        LeavePending(k);
        return record;
    }

    void InsertOwnEntry(qint64 i, const QString& line) {
        const qint64 found = LastRecordForLine(i);
        TTimeEntry entry{line, std::nullopt};
        if (found < 0) {
            entry.Record = TDataRec{};
            entry.Record->PassTime = now_;
            entry.Record->LineIndex = static_cast<qint32>(i);
            entry.Record->LapNo = 0;
            PushDone(std::move(entry));
            ++size_;
            return;
        }
        const bool foundBefore = doneOf_[static_cast<size_t>(found)] >= 0;
        entry.Record = Erase(found);
        PushDone(std::move(entry));
        ++size_;
        // Inserting at i and erasing a position below i leaves the entry that was at i where it was, at i, so
        // the next line looks past it.
        if (foundBefore)
            MoveHeadToDone();
    }

    void Step(qint64 i) {
        const QString line = lines_.Line(static_cast<int>(i));
        TTimeEntry& entry = source_[static_cast<size_t>(head_)];
        // Without a record nothing tells where the entry was taken, so it stays as it is.
        if (entry.Text == line || !entry.Record) {
            MoveHeadToDone();
            return;
        }
        const qint64 b = entry.Record->LineIndex;
        if (b == i) {
            const qint64 below = Pending(head_ + 1);
            // A list without entry i + 1 has nothing below to contradict the correction, as on the last line.
            const bool nothingBelow = i == lineCount_ - 1 || below >= entryCount_;
            if (nothingBelow || source_[static_cast<size_t>(below)].Text == lines_.Line(static_cast<int>(i + 1)))
                entry.Text = line;
            MoveHeadToDone();
        } else if (i < b && b < lineCount_ && lines_.Line(static_cast<int>(b)) == entry.Text) {
            InsertOwnEntry(i, line);
        } else if (b == i + 1 && size_ > lineCount_ && source_[static_cast<size_t>(Pending(head_ + 1))].Text == line) {
            // Erasing entry i brings i + 1 up to position i, which the next line no longer looks at.
            Erase(head_);
            MoveHeadToDone();
        } else {
            MoveHeadToDone();
        }
    }

    TTimeList& list_;
    const TLineSource& lines_;
    const TDateTime now_;
    const qint64 lineCount_;
    TTimeList source_;
    const qint64 entryCount_;
    qint64 head_ = 0;
    qint64 size_ = 0;                               // entries in the list: done and pending, erased ones not
    std::vector<qint64> next_;                      // towards the next pending original index
    std::vector<qint64> doneOf_;                    // an original entry's place in done_, -1 while pending
    std::vector<char> erased_;                      // original entries taken out
    std::vector<std::pair<TTimeEntry, bool>> done_; // entry, still in the list
    std::vector<qint64> lineStart_;                 // original entries recorded for line l: lineEntries_[
    std::vector<qint64> lineEntries_;               // lineStart_[l] .. lineStart_[l + 1]), ascending
};

// --- readout ---

TCellReadout LapCellReadout(const TStringGrid& grid, int c, int r, const TTimeList& list, const TTimeListIndex& index,
                            TDateTime raceStart, qint32 circuitLength, const QLocale& locale) {
    const int u = FindColumn(grid, kResultHeader);
    if (u != 0 && u <= c)
        return TCellReadout::Clear();
    const QString& s = grid.Cell(c, r);
    const std::optional<TDateTime> x =
        LapDuration(list, index.Nth(s, c), index.Nth(s, static_cast<qint64>(c) - 1), raceStart);
    if (!x)
        return TCellReadout::Clear();
    return TCellReadout::Set(ReadoutText(s, *x, circuitLength, locale));
}

// The lap columns run up to the result column, or to the chart's end when it has none.
int LastLapColumn(const TStringGrid& grid) {
    const int u = FindColumn(grid, kResultHeader);
    return u != 0 ? u - 1 : grid.ColCount() - 1;
}

TCellReadout ResultCellReadout(const TStringGrid& grid, int c, int r, const TTimeList& list,
                               const TTimeListIndex& index, TDateTime raceStart, qint32 circuitLength,
                               const QLocale& locale) {
    const QString& s = grid.Cell(c, r);
    const qint64 k = index.Last(s);
    if (k < 0)
        return TCellReadout::Keep();
    const std::optional<TDateTime> x = RiderRaceTime(list, index, s, raceStart);
    if (!x)
        return TCellReadout::Clear();
    qint64 laps = list[static_cast<size_t>(k)].Record->LapNo;
    if (grid.Cell(c + 1, 0) == kLapsHeader) {
        bool ok = false;
        const int counted = grid.Cell(c + 1, r).toInt(&ok);
        // A "Ronden" cell without a whole number says nothing; the rider's own lap number still does.
        if (ok)
            laps = counted;
    }
    return TCellReadout::Set(ReadoutText(s, *x, laps * circuitLength, locale));
}
} // namespace

std::optional<TDateTime> RiderLapTime(const TTimeList& list, const TTimeListIndex& index, const QString& startNumber,
                                      qint64 lap, TDateTime raceStart) {
    return LapDuration(list, index.Nth(startNumber, lap), index.Nth(startNumber, lap - 1), raceStart);
}

std::optional<TDateTime> RiderRaceTime(const TTimeList& list, const TTimeListIndex& index, const QString& startNumber,
                                       TDateTime raceStart) {
    const qint64 k = index.Last(startNumber);
    if (!HasRecord(list, k) || !RaceStarted(raceStart))
        return std::nullopt;
    return GetPassTime(list, k) - raceStart;
}

std::optional<TDateTime> RiderTimeAtLap(const TTimeList& list, const TTimeListIndex& index, const QString& startNumber,
                                        qint64 lap, TDateTime raceStart) {
    const qint64 k = lap >= 1 ? index.Nth(startNumber, lap) : -1;
    if (!HasRecord(list, k) || !RaceStarted(raceStart))
        return std::nullopt;
    return GetPassTime(list, k) - raceStart;
}

bool PutTimeRecord(TTimeList& list, qint64 index, qint32 lineIndex, TDateTime time, qint32 lap) {
    if (!ValidIndex(list, index))
        return false;
    TDataRec record;
    record.PassTime = time;
    record.LineIndex = lineIndex;
    record.LapNo = lap;
    list[static_cast<size_t>(index)].Record = record;
    return true;
}

void FreeTimeRecords(TTimeList& list) {
    for (auto& entry : list)
        entry.Record.reset();
}

TDateTime GetPassTime(const TTimeList& list, qint64 index) {
    return HasRecord(list, index) ? list[static_cast<size_t>(index)].Record->PassTime : 0;
}

std::optional<TDateTime> LapDuration(const TTimeList& list, qint64 k, qint64 p, TDateTime raceStart) {
    // An entry without record has no time, so neither has the lap that ends or starts with it.
    if (!HasRecord(list, k) || (p >= 0 && !HasRecord(list, p)))
        return std::nullopt;
    if (p >= 0)
        return GetPassTime(list, k) - GetPassTime(list, p);
    // A race begun while registration ran has no start until registration is switched on again: its first laps
    // began at no known moment.
    if (!RaceStarted(raceStart))
        return std::nullopt;
    return GetPassTime(list, k) - raceStart;
}

void ForEachTimedLap(const TStringGrid& grid, const TTimeList& list, const TTimeListIndex& index, TDateTime raceStart,
                     const std::function<void(const TTimedLap&)>& take) {
    if (index.Size() != static_cast<qint64>(list.size()))
        return ForEachTimedLap(grid, list, TTimeListIndex(list), raceStart, take);
    for (int c = 1; c <= LastLapColumn(grid); ++c) {
        for (int r = 1; r < grid.RowCount(); ++r) {
            const QString& s = grid.Cell(c, r);
            if (s.isEmpty())
                continue;
            if (const auto x = LapDuration(list, index.Nth(s, c), index.Nth(s, static_cast<qint64>(c) - 1), raceStart))
                take({s, c, *x, r});
        }
    }
}

std::vector<TTimedLap> TimedLaps(const TStringGrid& grid, const TTimeList& list, TDateTime raceStart) {
    std::vector<TTimedLap> laps;
    ForEachTimedLap(grid, list, TTimeListIndex(list), raceStart,
                    [&laps](const TTimedLap& lap) { laps.push_back(lap); });
    return laps;
}

void TTimeListIndex::Build(const TTimeList& list) {
    positions_.clear();
    size_ = 0;
    Extend(list);
}

void TTimeListIndex::Extend(const TTimeList& list) {
    const qint64 total = static_cast<qint64>(list.size());
    // A shorter list was not merely appended to.
    if (total < size_) {
        Build(list);
        return;
    }
    for (; size_ < total; ++size_)
        positions_[FoldStartNumber(list[static_cast<size_t>(size_)].Text)].push_back(size_);
}

qint64 TTimeListIndex::Nth(const QString& text, qint64 c) const {
    if (c < 1)
        return -1;
    const auto it = positions_.constFind(FoldStartNumber(text));
    if (it == positions_.cend() || c > static_cast<qint64>(it->size()))
        return -1;
    return (*it)[static_cast<size_t>(c - 1)];
}

qint64 TTimeListIndex::Last(const QString& text) const {
    const auto it = positions_.constFind(FoldStartNumber(text));
    return it == positions_.cend() ? -1 : it->back();
}

TCellReadout ShowCellTime(const TStringGrid& grid, int selCol, int selRow, const TTimeList& list, TDateTime raceStart,
                          qint32 circuitLength, const QLocale& locale) {
    if (list.empty())
        return TCellReadout::Keep();
    return ShowCellTime(grid, selCol, selRow, list, TTimeListIndex(list), raceStart, circuitLength, locale);
}

TCellReadout ShowCellTime(const TStringGrid& grid, int selCol, int selRow, const TTimeList& list,
                          const TTimeListIndex& index, TDateTime raceStart, qint32 circuitLength,
                          const QLocale& locale) {
    if (list.empty())
        return TCellReadout::Keep();
    if (selCol < 0 || selCol >= grid.ColCount() || selRow < 0 || selRow >= grid.RowCount())
        return TCellReadout::Clear();
    if (index.Size() != static_cast<qint64>(list.size()))
        return ShowCellTime(grid, selCol, selRow, list, TTimeListIndex(list), raceStart, circuitLength, locale);
    if (grid.Cell(selCol, 0) == kResultHeader)
        return ResultCellReadout(grid, selCol, selRow, list, index, raceStart, circuitLength, locale);
    return LapCellReadout(grid, selCol, selRow, list, index, raceStart, circuitLength, locale);
}

void AlignTimeRecords(TTimeList& list, const TLineSource& passingList, TDateTime now) {
    TAligner(list, passingList, now).Run();
}

TTimingLabels TRaceTiming::SwitchOn() {
    registering_ = true;
    if (!RaceStarted(RaceStart))
        RaceStart = clock_.Now();
    FastestLap = RaceStart;
    TTimingLabels labels;
    labels.Clock = kClockAtZero;
    return labels;
}

void TRaceTiming::SwitchOff(const TLineSource& passingList) {
    registering_ = false;
    AlignTimeRecords(TimeList, passingList, clock_.Now());
}

QString TRaceTiming::ClockText() const {
    const TDateTime start = RaceStarted(RaceStart) ? RaceStart : clockStart_;
    if (!RaceStarted(start))
        return kClockAtZero;
    return FormatTimeOfDay(clock_.Now() - start, locale_);
}

TTimingLabels TRaceTiming::ResetFastestLap() {
    FastestLap = clock_.Now();
    TTimingLabels labels;
    labels.FastestLap = QString();
    labels.FastestBy = QString();
    return labels;
}

TTimingLabels TRaceTiming::NewRace() {
    FreeTimeRecords(TimeList);
    TimeList.clear();
    RaceStart = 0;
    clockStart_ = 0;
    FastestLap = clock_.Now();
    return TTimingLabels{kClockAtZero, QString(), QString(), QString()};
}

void TRaceTiming::AddFlagRecord(qint32 lineIndex) {
    AppendRecord(kFlagLineText, lineIndex, clock_.Now(), 0);
}

TTimingLabels TRaceTiming::TimeLivePassing(const QString& startNumber, qint32 lineIndex, qint32 lapColumn,
                                           TDateTime t) {
    const std::optional<TDateTime> e = LapTimeOf(startNumber, lineIndex, lapColumn, t);
    TTimingLabels labels;
    if (!e) {
        labels.LapTime = QString();
        return labels;
    }
    if (*e > 0 && *e < FastestLap) {
        FastestLap = *e;
        labels.FastestLap = QString::number(lapColumn) + QStringLiteral(" in ") + FormatLapTime(*e, locale_);
        labels.FastestBy = startNumber;
    }
    labels.LapTime = startNumber + QStringLiteral(": ") + FormatLapTime(*e, locale_);
    return labels;
}

std::optional<TDateTime> TRaceTiming::LapTimeOf(const QString& startNumber, qint32 lineIndex, qint32 lapColumn,
                                                TDateTime t) {
    const qint64 k = LastEntryOf(TimeList, startNumber);
    if (k < 0) {
        AppendRecord(startNumber, lineIndex, t, lapColumn);
        // A new race begun while registration ran has no start: the passing is kept with its time, but the lap
        // it ends has no known beginning. Taking the first passing as the start would make the next rider's
        // first lap a few seconds long, a fastest lap no real lap could beat.
        if (!RaceStarted(RaceStart)) {
            if (!RaceStarted(clockStart_))
                clockStart_ = t;
            return std::nullopt;
        }
        return t - RaceStart;
    }
    const auto& last = TimeList[static_cast<size_t>(k)].Record;
    // Only the lap right after the rider's last timed one has a lap time; an entry without record is no lap.
    if (!last || static_cast<qint64>(last->LapNo) + 1 != lapColumn)
        return 0;
    const TDateTime previous = last->PassTime;
    AppendRecord(startNumber, lineIndex, t, lapColumn);
    return t - previous;
}

void TRaceTiming::AppendRecord(const QString& text, qint32 lineIndex, TDateTime t, qint32 lap) {
    TimeList.push_back(TTimeEntry{text, std::nullopt});
    PutTimeRecord(TimeList, static_cast<qint64>(TimeList.size()) - 1, lineIndex, t, lap);
}
