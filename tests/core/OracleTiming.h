#pragma once

#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TimeList.h"
#include "timing/TimeFormat.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstddef>

// The plain alignment and cell readout, kept beside the indexed core as the reference it must agree with. Every
// search here is the literal scan of the time list (from the last entry back for a line's record, from the first
// entry on for the c-th passing of a rider), so it stays easy to check by reading. Do not speed it up; the only
// core code shared is the formatting of durations and speeds (and the grid model it reads, which has a test of
// its own). Nothing here comes from Timing.cpp, not even the readout's result type.
namespace OracleTiming {

// What the readout does with the lap-time label.
struct TReadout {
    enum class TAction { Keep, Clear, Set };
    TAction Action = TAction::Keep;
    QString Text;
};

inline TReadout Keep() {
    return {TReadout::TAction::Keep, {}};
}

inline TReadout Clear() {
    return {TReadout::TAction::Clear, {}};
}

inline TReadout Set(const QString& text) {
    return {TReadout::TAction::Set, text};
}

// The rightmost column from the last one down to 2 headed exactly `name`; 0 when none.
inline int RightmostColumn(const TStringGrid& grid, const QString& name) {
    for (int c = grid.ColCount() - 1; c >= 2; --c)
        if (grid.Cell(c, 0) == name)
            return c;
    return 0;
}

inline bool RaceStarted(TDateTime raceStart) {
    return std::isfinite(raceStart) && raceStart > 0;
}

inline bool ValidIndex(const TTimeList& list, qint64 index) {
    return index >= 0 && index < static_cast<qint64>(list.size());
}

inline auto At(TTimeList& list, qint64 index) {
    return list.begin() + static_cast<std::ptrdiff_t>(index);
}

inline qint64 LastEntryOf(const TTimeList& list, const QString& text) {
    for (qint64 k = static_cast<qint64>(list.size()) - 1; k >= 0; --k)
        if (SameStartNumber(list[static_cast<size_t>(k)].Text, text)) // one rider whatever the letter case
            return k;
    return -1;
}

inline qint64 LastRecordForLine(const TTimeList& list, qint64 lineIndex) {
    for (qint64 k = static_cast<qint64>(list.size()) - 1; k >= 0; --k) {
        const auto& record = list[static_cast<size_t>(k)].Record;
        if (record && record->LineIndex == lineIndex)
            return k;
    }
    return -1;
}

inline bool HasRecord(const TTimeList& list, qint64 index) {
    return ValidIndex(list, index) && list[static_cast<size_t>(index)].Record.has_value();
}

inline TDateTime GetPassTime(const TTimeList& list, qint64 index) {
    return HasRecord(list, index) ? list[static_cast<size_t>(index)].Record->PassTime : 0;
}

inline bool PutTimeRecord(TTimeList& list, qint64 index, qint32 lineIndex, TDateTime time, qint32 lap) {
    if (!ValidIndex(list, index))
        return false;
    TDataRec record;
    record.PassTime = time;
    record.LineIndex = lineIndex;
    record.LapNo = lap;
    list[static_cast<size_t>(index)].Record = record;
    return true;
}

inline QString ReadoutText(const QString& startNumber, TDateTime duration, qint64 distance, const QLocale& locale) {
    return startNumber + QStringLiteral(": ") + FormatLapTime(duration, locale) + QStringLiteral(" = ") +
           SpeedText(distance, duration, locale);
}

// --- alignment, one passing-list line at a time ---

inline void CorrectEntry(TTimeList& list, const TLineSource& lines, qint64 i, const QString& line) {
    const qint64 n = lines.LineCount();
    const bool nothingBelow = i == n - 1 || !ValidIndex(list, i + 1);
    if (nothingBelow || list[static_cast<size_t>(i + 1)].Text == lines.Line(static_cast<int>(i + 1)))
        list[static_cast<size_t>(i)].Text = line;
}

inline void InsertOwnEntry(TTimeList& list, qint64 i, const QString& line, TDateTime now) {
    qint64 found = LastRecordForLine(list, i);
    list.insert(At(list, i), TTimeEntry{line, std::nullopt});
    if (found < 0) {
        OracleTiming::PutTimeRecord(list, i, static_cast<qint32>(i), now, 0);
        return;
    }
    if (found >= i)
        ++found;
    list[static_cast<size_t>(i)].Record = list[static_cast<size_t>(found)].Record;
    list.erase(At(list, found));
}

inline void AlignLine(TTimeList& list, const TLineSource& lines, qint64 i, TDateTime now) {
    const qint64 n = lines.LineCount();
    if (!ValidIndex(list, i))
        return;
    const QString line = lines.Line(static_cast<int>(i));
    TTimeEntry& entry = list[static_cast<size_t>(i)];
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

inline void AlignTimeRecords(TTimeList& list, const TLineSource& passingList, TDateTime now) {
    const qint64 n = passingList.LineCount();
    for (qint64 i = 0; i < n; ++i)
        AlignLine(list, passingList, i, now);
}

// --- readout ---

inline TReadout LapCellReadout(const TStringGrid& grid, int c, int r, const TTimeList& list, TDateTime raceStart,
                               qint32 circuitLength, const QLocale& locale) {
    const int u = RightmostColumn(grid, QStringLiteral("Uitslag"));
    if (u != 0 && u <= c)
        return Clear();
    const QString& s = grid.Cell(c, r);
    qint64 p = -1;
    qint64 k = -1;
    qint64 count = 0;
    for (qint64 i = 0; i < static_cast<qint64>(list.size()) && k < 0; ++i) {
        if (!SameStartNumber(list[static_cast<size_t>(i)].Text, s))
            continue;
        ++count;
        if (count == c - 1)
            p = i;
        if (count == c)
            k = i;
    }
    // The first lap is timed from the race start, so it has no time while the race has none.
    if (!HasRecord(list, k) || (p >= 0 && !HasRecord(list, p)) || (p < 0 && !RaceStarted(raceStart)))
        return Clear();
    const TDateTime x = OracleTiming::GetPassTime(list, k) - (p >= 0 ? OracleTiming::GetPassTime(list, p) : raceStart);
    return Set(ReadoutText(s, x, circuitLength, locale));
}

inline TReadout ResultCellReadout(const TStringGrid& grid, int c, int r, const TTimeList& list, TDateTime raceStart,
                                  qint32 circuitLength, const QLocale& locale) {
    const QString& s = grid.Cell(c, r);
    const qint64 k = LastEntryOf(list, s);
    if (k < 0)
        return Keep();
    const auto& record = list[static_cast<size_t>(k)].Record;
    if (!record || !RaceStarted(raceStart))
        return Clear();
    qint64 laps = record->LapNo;
    if (grid.Cell(c + 1, 0) == QStringLiteral("Ronden")) {
        bool ok = false;
        const int counted = grid.Cell(c + 1, r).toInt(&ok);
        if (ok)
            laps = counted;
    }
    const TDateTime x = record->PassTime - raceStart;
    return Set(ReadoutText(s, x, laps * circuitLength, locale));
}

inline TReadout ShowCellTime(const TStringGrid& grid, int selCol, int selRow, const TTimeList& list,
                             TDateTime raceStart, qint32 circuitLength, const QLocale& locale) {
    if (list.empty())
        return Keep();
    if (selCol < 0 || selCol >= grid.ColCount() || selRow < 0 || selRow >= grid.RowCount())
        return Clear();
    if (grid.Cell(selCol, 0) == QStringLiteral("Uitslag"))
        return ResultCellReadout(grid, selCol, selRow, list, raceStart, circuitLength, locale);
    return LapCellReadout(grid, selCol, selRow, list, raceStart, circuitLength, locale);
}

} // namespace OracleTiming
