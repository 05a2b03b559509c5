#pragma once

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

// What to select in the passing list: line `Line` from its beginning for `Length` characters.
// The line is given by index rather than as a character offset: the text box counts one character per
// line break, the files two, so only the window knows where its line starts (its text block's position).
struct TLineSelection {
    int Line = 0;
    int Length = 0;
    friend bool operator==(const TLineSelection&, const TLineSelection&) = default;
};

// The rider's last lap cell for a result cell (`resultCol`, `resultRow`): lap columns are searched from
// resultCol-1 down to 1, rows from 1 down the column, ASCII case ignored; the first match wins.
// An empty result cell is no rider and finds nothing.
std::optional<TGridCell> FindLastLapCell(const TStringGrid& grid, int resultCol, int resultRow);

// Index of the `lap`-th passing-list line that is the rider `startNumber` (ASCII case ignored);
// nothing when fewer lines match, when `lap` < 1 or when the start number is empty.
std::optional<int> FindPassingLine(const TLineSource& lines, const QString& startNumber, int lap);

// The outcome of "Zoek startnummer" from the selected cell.
struct TStartNumberSearch {
    TGridCell Cell;                          // where the grid selection ends: the last lap cell found for a
                                             // result cell, otherwise the selected cell itself
    std::optional<TLineSelection> Selection; // the passing to select in the list, when there is one
};

// From a result cell (row 0 reads exactly "Uitslag") the search first moves to the rider's last lap cell;
// then the cell's column is its lap number, which picks the rider's passing among the list's lines.
TStartNumberSearch SearchStartNumber(const TStringGrid& grid, int selCol, int selRow, const TLineSource& lines);
