/*
 * Picks a cell's look in a fixed order: the selection wins over the fixed row and column. The
 * same-rider highlight applies only when both the cell and the selection lie up to
 * highlightLimitCol, and it wins over the red of the result column.
 */
#include "CellLook.h"

#include "chart/KalvitorAlg.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"

TCellLook CellLook(const TStringGrid& grid, int col, int row, TSelection selection, int highlightLimitCol) {
    if (col == selection.col && row == selection.row)
        return TCellLook::Selected;
    if (col == 0 || row == 0)
        return TCellLook::Fixed;
    const QString& text = grid.Cell(col, row);
    if (col <= highlightLimitCol && selection.col <= highlightLimitCol && !text.isEmpty() &&
        SameStartNumber(text, grid.Cell(selection.col, selection.row)))
        return TCellLook::SameRider;
    if (grid.Cell(col, 0) == kResultHeader)
        return TCellLook::Result;
    return TCellLook::Plain;
}
