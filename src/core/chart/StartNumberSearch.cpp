/*
 * Maps a selected lap-chart cell to the passing-list line to select. A cell in the result column
 * is first redirected to the rider's last lap cell, whose column then gives the lap number passed
 * to FindPassingLine.
 */
#include "chart/StartNumberSearch.h"

#include "chart/KalvitorAlg.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"

namespace {
bool InGrid(const TStringGrid& grid, int col, int row) {
    return col >= 0 && col < grid.ColCount() && row >= 0 && row < grid.RowCount();
}
} // namespace

std::optional<TGridCell> FindLastLapCell(const TStringGrid& grid, int resultCol, int resultRow) {
    if (!InGrid(grid, resultCol, resultRow))
        return std::nullopt;
    const QString& rider = grid.Cell(resultCol, resultRow);
    if (rider.isEmpty())
        return std::nullopt;
    // Columns go right to left, so the first match is the highest lap holding the rider.
    for (int c = resultCol - 1; c >= 1; --c)
        for (int r = 1; r < grid.RowCount(); ++r)
            if (SameStartNumber(grid.Cell(c, r), rider))
                return TGridCell{c, r};
    return std::nullopt;
}

TStartNumberSearch SearchStartNumber(const TStringGrid& grid, int selCol, int selRow, const TLineSource& lines) {
    TStartNumberSearch search{{selCol, selRow}, std::nullopt};
    // A selection outside the grid comes back unchanged, with no line to select.
    if (!InGrid(grid, selCol, selRow))
        return search;
    if (grid.Cell(selCol, 0) == kResultHeader) {
        if (const auto lapCell = FindLastLapCell(grid, selCol, selRow))
            search.Cell = *lapCell;
    }
    // Outside the result column, or when no lap cell matches, the selected cell and its own text
    // are searched.
    const QString& rider = grid.Cell(search.Cell.Col, search.Cell.Row);
    if (const auto line = FindPassingLine(lines, rider, search.Cell.Col))
        search.Selection = TLineSelection{*line, static_cast<int>(rider.size())};
    return search;
}
