/*
 * Turns the chart grid into text for copying: either the whole grid as tab-separated rows, or only
 * the non-empty cells of the result column.
 */
#include "ChartText.h"

#include "KalvitorAlg.h"
#include "StringGrid.h"

QString ChartAsTabText(const TStringGrid& grid) {
    QString text;
    for (int r = 0; r < grid.RowCount(); ++r) {
        text += grid.Cell(0, r);
        for (int c = 1; c < grid.ColCount(); ++c) {
            text += u'\t';
            text += grid.Cell(c, r);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

QString ResultAsText(const TStringGrid& grid) {
    const int col = FindColumn(grid, kResultHeader);
    QString text;
    // FindColumn gives 0 when the chart has no result column, so the text stays empty.
    if (col == 0)
        return text;
    // Starts at row 1, skipping the header row.
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (!grid.Cell(col, r).isEmpty())
            text += grid.Cell(col, r) + QStringLiteral("\r\n");
    }
    return text;
}
