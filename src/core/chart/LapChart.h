#pragma once

#include "chart/LapCount.h"

#include <QString>

#include <optional>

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
