#pragma once

class TStringGrid;

// How one chart cell is drawn.
enum class TCellLook {
    Selected,  // highlight colours
    Fixed,     // row 0 and column 0: button colours
    SameRider, // the selected cell's rider elsewhere: aqua
    Result,    // the "Uitslag" column: red text
    Plain,
};

struct TSelection {
    int col = 1;
    int row = 1;
};

TCellLook CellLook(const TStringGrid& grid, int col, int row, TSelection selection, int highlightLimitCol);

// Left edge of a cell's centred text; the halving truncates toward zero, so text wider than its column
// starts left of the cell.
inline int CentredTextX(int cellLeft, int colWidth, int textWidth) {
    return cellLeft + (colWidth - textWidth) / 2;
}
