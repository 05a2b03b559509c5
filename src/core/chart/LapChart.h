#pragma once

#include "chart/LapCount.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class TStringGrid;
class TTextMeasure;
class TLineSource;

// Empties the chart to one lap column headed "1" and one position row, cell (0,0) headed "PL".
void ResetLapChart(TStringGrid& grid, const TTextMeasure& measure);
// Row height and column widths again after the chart's font has changed.
void FitLapChartToFont(TStringGrid& grid, const TTextMeasure& measure);
// Width an entry of this text needs: the width of one "8" more than it has characters, from three up.
int MinimumEntryWidth(const QString& text, const TTextMeasure& measure);
// Widens column `col` to the width an entry of `text` needs, as the batch build does for every entry.
void WidenForEntry(TStringGrid& grid, int col, const QString& text, const TTextMeasure& measure);

// Rebuilds the chart from the whole passing list. Answers the number of passings placed, or nothing
// when the list has fewer than two lines (the chart is then left untouched).
std::optional<int> BuildLapChart(TStringGrid& grid, const TLineSource& lines, const TTextMeasure& measure);

struct TLivePlacement {
    QString startNumber; // the confirmed line's text as typed
    int lineIndex = -1;  // its index in the passing list
    int lap = 0;         // the lap column it went to
    int row = 0;         // the position row it went to
    bool columnAdded = false;
};

// Places the line just above the caret line in the chart, as a passing confirmed with Enter. Answers
// nothing when there is no such line, it is empty or a flag line, live mode is off, or the same text
// already ends that lap column.
std::optional<TLivePlacement> PlaceLivePassing(TStringGrid& grid, const TLineSource& lines, int caretLine,
                                               bool liveMode);
// The same, counting laps through an index kept across passings.
std::optional<TLivePlacement> PlaceLivePassing(TStringGrid& grid, const TLineSource& lines, int caretLine,
                                               bool liveMode, TLapCountIndex& index);

// The lap chart kept in step with the passing list line by line: each placed line's cell, the lap counts and the
// column heights they left. An edit takes the chart back to the first line it touched and only the lines after it
// are placed again, so its cost follows the lines after the edit, not the race. Whatever it holds is exactly what
// the batch build gives for the same lines.
class TPlacedLines {
public:
    // Lines 0 .. Lines()-1 are in the chart.
    int Lines() const { return static_cast<int>(cells_.size()); }
    // The chart emptied as ResetLapChart leaves it, and no line placed.
    void Reset(TStringGrid& grid, const TTextMeasure& measure);
    // Takes the chart back to what lines 0 .. line-1 give: later cells emptied, columns and rows no longer needed
    // taken away. Answers whether anything was taken back.
    bool TakeBackTo(TStringGrid& grid, int line);
    // Places `text` as line Lines(), as the batch build would; nothing for a line that is no rider.
    std::optional<TLivePlacement> Place(TStringGrid& grid, const QString& text, const TTextMeasure& measure);
    // The cell line `line` was placed in: (lap, row); (0, 0) for a line that is no rider or is not placed.
    std::pair<int, int> CellOf(int line) const {
        if (line < 0 || line >= Lines())
            return {0, 0};
        const TLineCell& cell = cells_[static_cast<size_t>(line)];
        return {cell.lap, cell.row};
    }
    // Places lines Lines() .. count-1 of `lines`; answers how many of them were passings.
    int PlaceAll(TStringGrid& grid, const TLineSource& lines, int count, const TTextMeasure& measure);

private:
    struct TLineCell {
        int lap = 0; // 0: no rider
        int row = 0;
    };
    std::vector<TLineCell> cells_;
    TLapCounter laps_;
    std::vector<int> filled_; // the height of each lap column
    std::vector<int> widths_; // widths of 4 to 8 "8"s, measured at Reset
};
