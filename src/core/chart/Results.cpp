/*
 * Ranks the riders of a lap chart into a result column and manages the companion laps and finished
 * columns. It also converts result flags to and from the option dialog's check boxes.
 * ComputeResults runs a TResultRun, which first finds, reuses, appends or removes these columns.
 * It then walks the lap columns from the last lap down to the minimum lap, giving each rider not
 * yet ranked the next result row. Whether a rider has finished is read from the tail of the
 * passing list. That tail starts at a line fixed on the first check and shared by every later
 * rider of the run.
 */
#include "chart/Results.h"

#include "chart/KalvitorAlg.h"
#include "files/Settings.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

// The minimum lap must round exactly as the 80-bit extended evaluation does: with a 53-bit double, 14 laps
// at 75 % would round to 11 instead of 10.
static_assert(std::numeric_limits<long double>::digits == 64, "long double must have a 64-bit significand");

namespace {
// Written into the finished column for each ranked rider found in the finish tail.
const QString kFinishedMark = QStringLiteral("Ja");

// First line of the tail searched for the flag: the last 2 x rowCount + 1 lines.
int WindowLow(int lineCount, int rowCount) {
    return static_cast<int>(std::max<qint64>(0, qint64(lineCount) - 1 - 2 * qint64(rowCount)));
}

// Folded start numbers of lines max(from, 0) .. to - 1. A start of -1 ("not yet known") therefore
// covers the whole list.
QSet<QString> FoldedLines(const TLineSource& lines, int from, int to) {
    QSet<QString> folded;
    for (int i = std::max(from, 0); i < to; ++i)
        folded.insert(FoldStartNumber(lines.Line(i)));
    return folded;
}

// Without a flag, the flag may have fallen before the leader's last passing p: the finish then begins one
// line before the latest earlier passing of a rider who passed again after p.
int WinnerNotFirstFlaggedStart(const TLineSource& lines, int p) {
    const QSet<QString> after = FoldedLines(lines, p + 1, lines.LineCount());
    if (after.isEmpty())
        return p;
    for (int i = p - 1; i >= 1; --i)
        if (after.contains(FoldStartNumber(lines.Line(i))))
            return i - 1;
    return p;
}

// Ties go to the even neighbour: 10.5 gives 10 and 11.5 gives 12. For negatives, -2.5 has floor
// -3, which is odd, so the result is -2.
long double RoundHalfEven(long double x) {
    const long double below = std::floor(x);
    const long double fraction = x - below; // exact: x and its floor share the exponent range
    if (fraction > 0.5L)
        return below + 1;
    if (fraction < 0.5L)
        return below;
    return std::fmod(below, 2.0L) == 0 ? below : below + 1;
}

// Row 0 holds the header and is kept.
void EmptyRows(TStringGrid& grid, int col) {
    for (int r = 1; r < grid.RowCount(); ++r)
        grid.SetCell(col, r, QString());
}

// The new column goes at the right edge; its index is the old column count.
int AppendColumn(TStringGrid& grid, const QString& header) {
    const int col = grid.ColCount();
    grid.SetColCount(col + 1);
    grid.ClearColumn(col);
    grid.SetCell(col, 0, header);
    return col;
}

// The width fits the header plus one extra "W".
int AppendCompanionColumn(TStringGrid& grid, const QString& header, const TTextMeasure& measure) {
    const int col = AppendColumn(grid, header);
    grid.SetColWidth(col, measure.TextWidth(header + u'W'));
    return col;
}

// One run of the computation. Membership in the result column and in the finish tail goes through hash
// sets: the same answers as scanning, without a scan per rider.
class TResultRun {
public:
    // Grid, lines, measure and fields are held by reference and must outlive the run. The three
    // settings values are read once, here.
    TResultRun(TStringGrid& grid, const TLineSource& lines, const TSettingsRec& settings, const TTextMeasure& measure,
               TResultFields& fields)
        : grid_(grid), lines_(lines), flags_(settings.ResultFlags), minLapPercent_(settings.MinLapPercent),
          extraLaps_(settings.ExtraLaps), measure_(measure), fields_(fields) {}

    bool PrepareColumns();
    void Fill();

private:
    bool Flag(qint32 bit) const { return (flags_ & bit) != 0; }
    void ReuseLapsColumn();
    void ReuseFinishedColumn();
    bool InResult(const QString& s) const { return s.isEmpty() || ranked_.contains(FoldStartNumber(s)); }
    bool Finished(const QString& s);
    void Rank(const QString& s, int lap, bool finished);
    int EightsWidth(qsizetype count);

    TStringGrid& grid_;
    const TLineSource& lines_;
    qint32 flags_;
    qint32 minLapPercent_;
    qint32 extraLaps_;
    const TTextMeasure& measure_;
    TResultFields& fields_;
    int resultCol_ = 0;   // "Uitslag"
    int lapsCol_ = 0;     // "Ronden", 0 when not shown
    int finishedCol_ = 0; // "Gefinisht", 0 when not shown
    // Row the next ranked rider goes into; rank r lands in row r.
    int nextRank_ = 1;
    // Folded start numbers already placed in the result column; they are skipped in lower laps.
    QSet<QString> ranked_;
    // Empty until the first Finished call fixes the scan start.
    std::optional<QSet<QString>> finishTail_;
    // Column widths keyed by character count, so each count is measured once.
    QHash<qsizetype, int> eightsWidths_;
};

// Answers whether Fill should run. A found result column is emptied first. If results are then
// switched off, SetColCount truncates the chart at the result column, dropping it and every column
// to its right.
bool TResultRun::PrepareColumns() {
    resultCol_ = FindColumn(grid_, kResultHeader);
    lapsCol_ = FindColumn(grid_, kLapsHeader);
    finishedCol_ = FindColumn(grid_, kFinishedHeader);
    if (resultCol_ == 0) {
        if (!Flag(rfDetermineResult))
            return false;
        resultCol_ = AppendColumn(grid_, kResultHeader);
        lapsCol_ = AddLapsColumn(grid_, flags_, measure_);
        finishedCol_ = AddFinishedColumn(grid_, flags_, measure_);
        return true;
    }
    EmptyRows(grid_, resultCol_);
    if (!Flag(rfDetermineResult)) {
        grid_.SetColCount(resultCol_);
        return false;
    }
    ReuseLapsColumn();
    ReuseFinishedColumn();
    return true;
}

void TResultRun::ReuseLapsColumn() {
    if (lapsCol_ == 0) {
        lapsCol_ = AddLapsColumn(grid_, flags_, measure_);
        return;
    }
    EmptyRows(grid_, lapsCol_);
    if (Flag(rfShowLaps))
        return;
    grid_.RemoveColumn(lapsCol_);
    // Columns right of the removed one shift left by one, so a finished column further right must
    // follow.
    if (finishedCol_ > lapsCol_)
        --finishedCol_;
    lapsCol_ = 0;
}

void TResultRun::ReuseFinishedColumn() {
    if (finishedCol_ == 0) {
        finishedCol_ = AddFinishedColumn(grid_, flags_, measure_);
        return;
    }
    EmptyRows(grid_, finishedCol_);
    if (Flag(rfMarkFinished))
        return;
    grid_.RemoveColumn(finishedCol_);
    // Same index shift as in ReuseLapsColumn, for a laps column lying right of the removed
    // finished column.
    if (lapsCol_ > finishedCol_)
        --lapsCol_;
    finishedCol_ = 0;
}

void TResultRun::Fill() {
    // Lap columns are taken as 1 .. resultCol_ - 1. Example: 14 laps at 75 % with no extra laps
    // give a minimum of 10, so columns 14 down to 10 are scanned.
    const int lastLap = resultCol_ - 1;
    const int lowestLap = std::max(MinimumLap(lastLap, minLapPercent_, extraLaps_), 1);
    // The width restarts at the header's width; Rank only widens it.
    grid_.SetColWidth(resultCol_, measure_.TextWidth(kResultHeader + u'W'));
    // A fresh start is fixed by the first rider checked, so no earlier run's value carries over.
    fields_.FinishScanStart = -1;
    const int rows = grid_.RowCount();
    for (int c = lastLap; c >= lowestLap; --c) {
        for (int r = 1; r < rows; ++r) {
            const QString s = grid_.Cell(c, r);
            // An empty row 1 does not end the column: InResult treats it as already ranked, and
            // the scan goes on down.
            if (r > 1 && s.isEmpty())
                break;
            // Because lap columns go from high to low, each rider is ranked by the highest lap in
            // which they appear, and within a lap by row order.
            if (InResult(s))
                continue;
            const bool finished = Finished(s);
            if (Flag(rfMustHaveFinished) && !finished)
                continue;
            Rank(s, c, finished);
            // Rows 1 .. rows - 1 are the only result slots, so the scan stops once they are all
            // filled.
            if (nextRank_ > rows - 1)
                return;
        }
    }
}

bool TResultRun::Finished(const QString& s) {
    if (!finishTail_) {
        // The first rider checked is the first unranked one in the highest lap, and it serves as
        // the leader. The start found here then holds for every later rider in the run.
        fields_.FinishScanStart = DetermineFinishScanStart(s, lines_, grid_.RowCount(), flags_);
        finishTail_ = FoldedLines(lines_, fields_.FinishScanStart, lines_.LineCount());
    }
    return finishTail_->contains(FoldStartNumber(s));
}

void TResultRun::Rank(const QString& s, int lap, bool finished) {
    grid_.SetCell(resultCol_, nextRank_, s);
    ranked_.insert(FoldStartNumber(s));
    if (Flag(rfShowLaps) && lapsCol_ > 0)
        grid_.SetCell(lapsCol_, nextRank_, QString::number(lap));
    if (finished && Flag(rfMarkFinished) && finishedCol_ > 0)
        grid_.SetCell(finishedCol_, nextRank_, kFinishedMark);
    ++nextRank_;
    // The width needed for one character more than the start number, measured by EightsWidth.
    const int w = EightsWidth(s.size() + 1);
    if (grid_.ColWidth(resultCol_) < w)
        grid_.SetColWidth(resultCol_, w);
}

int TResultRun::EightsWidth(qsizetype count) {
    auto it = eightsWidths_.constFind(count);
    if (it == eightsWidths_.constEnd())
        it = eightsWidths_.insert(count, ::EightsWidth(count, measure_));
    return *it;
}
} // namespace

void ComputeResults(TStringGrid& grid, const TLineSource& lines, const TSettingsRec& settings,
                    const TTextMeasure& measure, TResultFields& fields) {
    TResultRun run(grid, lines, settings, measure, fields);
    if (run.PrepareColumns())
        run.Fill();
    // Looked up again because PrepareColumns may have truncated the chart. With no result column
    // at index 2 or above, highlighting reaches the column count.
    const int u = FindColumn(grid, kResultHeader);
    fields.HighlightLimitCol = u >= 2 ? u : grid.ColCount();
}

// May return a negative value, for example 0 % with -9 extra laps gives -9. Fill lifts this to 1.
// The clamp to the int minimum only matters for stored values far outside the dialog's ranges.
int MinimumLap(int lastLap, qint32 minLapPercent, qint32 extraLaps) {
    // Exactly this order: the lap count divided by 100, then multiplied by the percentage.
    const long double share = static_cast<long double>(lastLap) / 100.0L * static_cast<long double>(minLapPercent);
    // |share| stays below 2^62, so the sum cannot overflow however odd the stored options are.
    const qint64 m = static_cast<qint64>(RoundHalfEven(share)) + extraLaps;
    if (m > lastLap)
        return lastLap;
    return static_cast<int>(std::max<qint64>(m, std::numeric_limits<int>::min()));
}

// Walks backward from the last line through the same window as FindFlagLine. The latest flag line
// wins at once and yields the line after it. Failing that, the leader's latest passing is used,
// possibly shifted by WinnerNotFirstFlaggedStart. With neither, 0 makes the whole list count.
int DetermineFinishScanStart(const QString& leader, const TLineSource& lines, int rowCount, qint32 resultFlags) {
    const int n = lines.LineCount();
    int start = -1;
    for (int i = n - 1; i >= WindowLow(n, rowCount); --i) {
        const QString line = lines.Line(i);
        if (start == -1 && SameStartNumber(line, leader))
            start = i;
        if (IsFlagLine(line))
            return i + 1;
    }
    if (start == -1)
        return 0;
    if ((resultFlags & rfWinnerNotFirstFlagged) != 0 && start >= 2)
        return WinnerNotFirstFlaggedStart(lines, start);
    return start;
}

// A linear counterpart of TResultRun::Finished. The caller's finishScanStart plays the role of the
// cached tail, so one variable must be shared across all riders of one result.
bool HasFinished(const QString& startNumber, const TLineSource& lines, int rowCount, qint32 resultFlags,
                 int& finishScanStart) {
    if (finishScanStart == -1)
        finishScanStart = DetermineFinishScanStart(startNumber, lines, rowCount, resultFlags);
    for (int k = std::max(finishScanStart, 0); k < lines.LineCount(); ++k)
        if (SameStartNumber(lines.Line(k), startNumber))
            return true;
    return false;
}

// A linear counterpart of TResultRun::InResult over column `col`.
bool IsInResultColumn(const TStringGrid& grid, const QString& startNumber, int col) {
    if (startNumber.isEmpty())
        return true;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (SameStartNumber(grid.Cell(col, r), startNumber))
            return true;
    return false;
}

int AddLapsColumn(TStringGrid& grid, qint32 resultFlags, const TTextMeasure& measure) {
    return (resultFlags & rfShowLaps) != 0 ? AppendCompanionColumn(grid, kLapsHeader, measure) : 0;
}

int AddFinishedColumn(TStringGrid& grid, qint32 resultFlags, const TTextMeasure& measure) {
    return (resultFlags & rfMarkFinished) != 0 ? AppendCompanionColumn(grid, kFinishedHeader, measure) : 0;
}

// -1 when no flag line falls in the window, including for an empty list.
int FindFlagLine(const TLineSource& lines, int rowCount) {
    const int n = lines.LineCount();
    for (int i = n - 1; i >= WindowLow(n, rowCount); --i)
        if (IsFlagLine(lines.Line(i)))
            return i;
    return -1;
}

TResultChecks ResultChecksFromFlags(qint32 resultFlags) {
    TResultChecks checks;
    checks.MustHaveFinished = (resultFlags & rfMustHaveFinished) != 0;
    checks.DetermineResult = (resultFlags & rfDetermineResult) != 0;
    checks.ShowLaps = (resultFlags & rfShowLaps) != 0;
    checks.MarkFinished = (resultFlags & rfMarkFinished) != 0;
    // The check box states the opposite of the stored bit.
    checks.WinnerFirstFlagged = (resultFlags & rfWinnerNotFirstFlagged) == 0;
    return checks;
}

qint32 ResultFlagsFromChecks(const TResultChecks& checks) {
    qint32 flags = 0;
    if (checks.MustHaveFinished)
        flags |= rfMustHaveFinished;
    if (checks.DetermineResult)
        flags |= rfDetermineResult;
    if (checks.ShowLaps)
        flags |= rfShowLaps;
    if (checks.MarkFinished && !checks.MustHaveFinished)
        flags |= rfMarkFinished;
    if (!checks.WinnerFirstFlagged)
        flags |= rfWinnerNotFirstFlagged;
    return flags;
}

// Example: flags 1 | 8 map to both boxes set. Rebuilding them drops 8, the result differs from the
// input, and the answer is false.
bool IsDialogResultFlags(qint32 resultFlags) {
    return ResultFlagsFromChecks(ResultChecksFromFlags(resultFlags)) == resultFlags;
}

void MustHaveFinishedToggled(TResultChecks& checks) {
    checks.MarkFinished = !checks.MustHaveFinished;
}

void StoreResultOptions(TSettingsRec& settings, const TResultChecks& checks, int minLapPercent, int extraLaps) {
    settings.ResultFlags = ResultFlagsFromChecks(checks);
    if (minLapPercent >= kMinLapPercentMin && minLapPercent <= kMinLapPercentMax)
        settings.MinLapPercent = minLapPercent;
    if (extraLaps >= kExtraLapsMin && extraLaps <= kExtraLapsMax)
        settings.ExtraLaps = extraLaps;
}

// Needs at least one column beside column 0 and at least two rows under the header.
bool ChartHasResultRows(const TStringGrid& grid) {
    return grid.ColCount() > 1 && grid.RowCount() > 2;
}
