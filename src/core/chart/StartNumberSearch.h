#pragma once

#include "chart/LapCount.h"

#include <QString>

#include <optional>

class TLineSource;
class TStringGrid;

// A cell of the lap chart: column (the lap number in lap columns) and row (the position).
struct TGridCell {
    int Col = 0;
    int Row = 0;
    friend bool operator==(const TGridCell&, const TGridCell&) = default;
};

// What to select in the passing list: line `Line` from its beginning for `Length` characters. The passing list is
// addressed by line, as the text box keeps it; a character offset would depend on how line breaks are counted.
struct TLineSelection {
    int Line = 0;
    int Length = 0;
    friend bool operator==(const TLineSelection&, const TLineSelection&) = default;
};

// The rider's last lap cell for a result cell (`resultCol`, `resultRow`): lap columns are searched from
// resultCol-1 down to 1, rows from 1 down the column, ASCII case ignored; the first match wins.
// An empty result cell is no rider and finds nothing.
std::optional<TGridCell> FindLastLapCell(const TStringGrid& grid, int resultCol, int resultRow);

// The outcome of "Zoek startnummer" from the selected cell.
struct TStartNumberSearch {
    TGridCell Cell;                          // where the grid selection ends: the last lap cell found for a
                                             // result cell, otherwise the selected cell itself
    std::optional<TLineSelection> Selection; // the passing to select in the list, when there is one
};

// From a result cell (row 0 reads exactly "Uitslag") the search first moves to the rider's last lap cell;
// then the cell's column is its lap number, which picks the rider's passing among the list's lines
// (FindPassingLine).
TStartNumberSearch SearchStartNumber(const TStringGrid& grid, int selCol, int selRow, const TLineSource& lines);
