/*
 * Keeps a time list next to the passing list: each entry holds a line's text and, optionally, a
 * record of its pass time, the passing-list line it was taken at and its lap. TRaceTiming appends
 * records while registration runs, and SwitchOff calls AlignTimeRecords to repair the list once
 * the passing list has been edited. ShowCellTime reads a selected lap-chart cell back into a lap
 * or total time with a speed, using RaceStart and the records. RaceStart of 0 or less means no
 * start, so the clock and all readouts wait until SwitchOn or the first live passing sets it.
 */
#include "Timing.h"

#include "KalvitorAlg.h"
#include "PassingList.h"
#include "StringGrid.h"
#include "TimeFormat.h"

#include <cmath>

namespace {
const QString kClockAtZero = QStringLiteral("0:00:00");
const QString kFlagText = QStringLiteral("vlag");
const QString kResultHeader = QStringLiteral("Uitslag");
const QString kLapsHeader = QStringLiteral("Ronden");

// A start read from a file may be 0, NaN or worse; only a real moment starts the clock.
bool RaceStarted(TDateTime raceStart) {
    return std::isfinite(raceStart) && raceStart > 0;
}

bool ValidIndex(const TTimeList& list, qint64 index) {
    return index >= 0 && index < static_cast<qint64>(list.size());
}

auto At(TTimeList& list, qint64 index) {
    return list.begin() + static_cast<std::ptrdiff_t>(index);
}

// Scans from the end, so a rider's latest entry is found; -1 when the text is absent, which
// LapTimeOf reads as a first passing.
qint64 LastEntryOf(const TTimeList& list, const QString& text) {
    for (qint64 k = static_cast<qint64>(list.size()) - 1; k >= 0; --k)
        if (list[static_cast<size_t>(k)].Text == text)
            return k;
    return -1;
}

// Latest entry whose record was taken at lineIndex, passing over entries without record; -1 when
// none.
qint64 LastRecordForLine(const TTimeList& list, qint64 lineIndex) {
    for (qint64 k = static_cast<qint64>(list.size()) - 1; k >= 0; --k) {
        const auto& record = list[static_cast<size_t>(k)].Record;
        if (record && record->LineIndex == lineIndex)
            return k;
    }
    return -1;
}

bool HasRecord(const TTimeList& list, qint64 index) {
    return ValidIndex(list, index) && list[static_cast<size_t>(index)].Record.has_value();
}

// The distance is in the unit of the circuit length, since callers pass it or a multiple of it.
QString ReadoutText(const QString& startNumber, TDateTime duration, qint64 distance, const QLocale& locale) {
    return startNumber + QStringLiteral(": ") + FormatLapTime(duration, locale) + QStringLiteral(" = ") +
           SpeedText(distance, duration, locale);
}

// --- alignment, one passing-list line at a time ---

void CorrectEntry(TTimeList& list, const TLineSource& lines, qint64 i, const QString& line) {
    // Entry i keeps its record, taken at this same line, and takes the line's new text only when
    // the entry below still matches its own line, so an edited text is told apart from shifted
    // entries.
    const qint64 n = lines.LineCount();
    // A list without entry i + 1 has nothing below to contradict the correction, as on the last line.
    const bool nothingBelow = i == n - 1 || !ValidIndex(list, i + 1);
    if (nothingBelow || list[static_cast<size_t>(i + 1)].Text == lines.Line(static_cast<int>(i + 1)))
        list[static_cast<size_t>(i)].Text = line;
}

// Gives line i an entry of its own at position i: a record taken at line i moves onto it and its
// old holder is dropped, otherwise the new entry gets a fresh record at `now` with lap 0.
void InsertOwnEntry(TTimeList& list, qint64 i, const QString& line, TDateTime now) {
    qint64 found = LastRecordForLine(list, i);
    list.insert(At(list, i), TTimeEntry{line, std::nullopt});
    if (found < 0) {
        PutTimeRecord(list, i, static_cast<qint32>(i), now, 0);
        return;
    }
    // The insert shifted every entry from i on one place down, so a record found at or after i now
    // sits one further.
    if (found >= i)
        ++found;
    list[static_cast<size_t>(i)].Record = list[static_cast<size_t>(found)].Record;
    list.erase(At(list, found));
}

void AlignLine(TTimeList& list, const TLineSource& lines, qint64 i, TDateTime now) {
    const qint64 n = lines.LineCount();
    if (!ValidIndex(list, i))
        return;
    const QString line = lines.Line(static_cast<int>(i));
    TTimeEntry& entry = list[static_cast<size_t>(i)];
    // Without a record nothing tells where the entry was taken, so it stays as it is.
    if (entry.Text == line || !entry.Record)
        return;
    const qint64 b = entry.Record->LineIndex;
    if (b == i) {
        CorrectEntry(list, lines, i, line);
    } else if (i < b && b < n && lines.Line(static_cast<int>(b)) == entry.Text) {
        InsertOwnEntry(list, i, line, now);
    } else if (b == i + 1 && static_cast<qint64>(list.size()) > n && list[static_cast<size_t>(i + 1)].Text == line) {
        list.erase(At(list, i));
    }
}

// --- readout ---

TCellReadout LapCellReadout(const TStringGrid& grid, int c, int r, const TTimeList& list, TDateTime raceStart,
                            qint32 circuitLength, const QLocale& locale) {
    // Columns from the result column on are no lap columns; u == 0 means the grid has none.
    const int u = FindColumn(grid, kResultHeader);
    if (u != 0 && u <= c)
        return TCellReadout::Clear();
    const QString& s = grid.Cell(c, r);
    qint64 p = -1;
    qint64 k = -1;
    qint64 count = 0;
    // Entry k is the c-th occurrence of the cell's text, its passing of lap c, and p the one
    // before; in column 3 for "12" the third "12" ends the lap and the second starts it. In column
    // 1 p stays -1 and the lap runs from the race start.
    for (qint64 i = 0; i < static_cast<qint64>(list.size()) && k < 0; ++i) {
        if (list[static_cast<size_t>(i)].Text != s)
            continue;
        ++count;
        if (count == c - 1)
            p = i;
        if (count == c)
            k = i;
    }
    // An entry without record has no time, so neither has the lap that ends or starts with it.
    if (!HasRecord(list, k) || (p >= 0 && !HasRecord(list, p)) || !RaceStarted(raceStart))
        return TCellReadout::Clear();
    const TDateTime x = GetPassTime(list, k) - (p >= 0 ? GetPassTime(list, p) : raceStart);
    return TCellReadout::Set(ReadoutText(s, x, circuitLength, locale));
}

// Shows the rider's total time from the race start to his latest entry and the speed over the
// distance of his laps.
TCellReadout ResultCellReadout(const TStringGrid& grid, int c, int r, const TTimeList& list, TDateTime raceStart,
                               qint32 circuitLength, const QLocale& locale) {
    const QString& s = grid.Cell(c, r);
    const qint64 k = LastEntryOf(list, s);
    // Text missing from the time list leaves the readout as it was rather than clearing it.
    if (k < 0)
        return TCellReadout::Keep();
    const auto& record = list[static_cast<size_t>(k)].Record;
    if (!record || !RaceStarted(raceStart))
        return TCellReadout::Clear();
    qint64 laps = record->LapNo;
    // With LapNo 5, a circuit length of 400 and "6" in the "Ronden" cell to the right, the
    // distance becomes 6 × 400 = 2400.
    if (grid.Cell(c + 1, 0) == kLapsHeader) {
        bool ok = false;
        const int counted = grid.Cell(c + 1, r).toInt(&ok);
        // A "Ronden" cell without a whole number says nothing; the rider's own lap number still does.
        if (ok)
            laps = counted;
    }
    const TDateTime x = record->PassTime - raceStart;
    return TCellReadout::Set(ReadoutText(s, x, laps * circuitLength, locale));
}
} // namespace

// Overwrites any record already at index; false only when index lies outside the list, and nothing
// changes then.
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

// 0 stands for no time, both for an index outside the list and for an entry without record.
TDateTime GetPassTime(const TTimeList& list, qint64 index) {
    return HasRecord(list, index) ? list[static_cast<size_t>(index)].Record->PassTime : 0;
}

// An empty time list keeps the readout, a selection outside the grid clears it, and otherwise the
// row-0 header picks the result or the lap reading.
TCellReadout ShowCellTime(const TStringGrid& grid, int selCol, int selRow, const TTimeList& list, TDateTime raceStart,
                          qint32 circuitLength, const QLocale& locale) {
    if (list.empty())
        return TCellReadout::Keep();
    if (selCol < 0 || selCol >= grid.ColCount() || selRow < 0 || selRow >= grid.RowCount())
        return TCellReadout::Clear();
    if (grid.Cell(selCol, 0) == kResultHeader)
        return ResultCellReadout(grid, selCol, selRow, list, raceStart, circuitLength, locale);
    return LapCellReadout(grid, selCol, selRow, list, raceStart, circuitLength, locale);
}

// Runs top to bottom because a repair at i can insert or erase entries, shifting those below
// before they are checked; AlignLine checks the index against the list's current size each time.
void AlignTimeRecords(TTimeList& list, const TLineSource& passingList, TDateTime now) {
    const qint64 n = passingList.LineCount();
    for (qint64 i = 0; i < n; ++i)
        AlignLine(list, passingList, i, now);
}

// A start already set is kept, so switching on again continues the same race clock; FastestLap is
// seeded with that start moment, and a later lap time below it replaces it.
TTimingLabels TRaceTiming::SwitchOn() {
    registering_ = true;
    if (!RaceStarted(RaceStart))
        RaceStart = clock_.Now();
    FastestLap = RaceStart;
    TTimingLabels labels;
    labels.Clock = kClockAtZero;
    return labels;
}

// Repairs the time list against the passing list as it stands now, with the current moment stamped
// on entries that need a fresh record.
void TRaceTiming::SwitchOff(const TLineSource& passingList) {
    registering_ = false;
    AlignTimeRecords(TimeList, passingList, clock_.Now());
}

QString TRaceTiming::ClockText() const {
    if (!RaceStarted(RaceStart))
        return kClockAtZero;
    return FormatRaceClock(clock_.Now() - RaceStart, locale_);
}

TTimingLabels TRaceTiming::ResetFastestLap() {
    FastestLap = clock_.Now();
    TTimingLabels labels;
    labels.FastestLap = QString();
    labels.FastestBy = QString();
    return labels;
}

// RaceStart 0 marks no start, so ClockText shows the zero clock until SwitchOn or the next live
// passing sets it.
TTimingLabels TRaceTiming::NewRace() {
    FreeTimeRecords(TimeList);
    TimeList.clear();
    RaceStart = 0;
    FastestLap = clock_.Now();
    return TTimingLabels{kClockAtZero, QString(), QString(), QString()};
}

void TRaceTiming::AddFlagRecord(qint32 lineIndex) {
    AppendRecord(kFlagText, lineIndex, clock_.Now(), 0);
}

TTimingLabels TRaceTiming::TimeLivePassing(const QString& startNumber, qint32 lineIndex, qint32 lapColumn,
                                           TDateTime t) {
    // A new race begun while registration ran has no start yet: its clock starts with its first passing
    // rather than counting the time of day.
    if (!RaceStarted(RaceStart)) {
        RaceStart = t;
        FastestLap = RaceStart;
    }
    // e is 0 for a passing without lap time, and the e > 0 test keeps 0 from becoming the fastest
    // lap.
    const TDateTime e = LapTimeOf(startNumber, lineIndex, lapColumn, t);
    TTimingLabels labels;
    if (e > 0 && e < FastestLap) {
        FastestLap = e;
        labels.FastestLap = QString::number(lapColumn) + QStringLiteral(" in ") + FormatLapTime(e, locale_);
        labels.FastestBy = startNumber;
    }
    labels.LapTime = startNumber + QStringLiteral(": ") + FormatLapTime(e, locale_);
    return labels;
}

// A rider's first entry is timed from the race start and recorded with whatever lap column it came
// with. Later ones need the next lap: with the last record at lap 3, column 4 gives t minus that
// record's time and appends a record, while column 5 gives 0 and appends nothing.
TDateTime TRaceTiming::LapTimeOf(const QString& startNumber, qint32 lineIndex, qint32 lapColumn, TDateTime t) {
    const qint64 k = LastEntryOf(TimeList, startNumber);
    if (k < 0) {
        AppendRecord(startNumber, lineIndex, t, lapColumn);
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

// The entry is pushed before PutTimeRecord runs, so the last index it is given is valid.
void TRaceTiming::AppendRecord(const QString& text, qint32 lineIndex, TDateTime t, qint32 lap) {
    TimeList.push_back(TTimeEntry{text, std::nullopt});
    PutTimeRecord(TimeList, static_cast<qint64>(TimeList.size()) - 1, lineIndex, t, lap);
}
