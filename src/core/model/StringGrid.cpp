/*
 * Stores the lap chart as one vector of cells per column, all columns the same height, with a
 * revision counter that each count, cell or width setter here bumps. Reads out of range answer an
 * empty string or the default width. Writes out of range are ignored and count no revision.
 */
#include "model/StringGrid.h"

#include <algorithm>

namespace {
const QString kEmpty;
}

TStringGrid::TStringGrid(int colCount, int rowCount) {
    // Rows first, so the columns SetColCount adds are created at the full height.
    SetRowCount(rowCount);
    SetColCount(colCount);
}

void TStringGrid::SetColCount(int count) {
    // At least one column; new ones start empty at the default width, and shrinking drops the
    // rightmost columns with their text.
    count = std::max(count, 1);
    const auto old = cols_.size();
    cols_.resize(static_cast<size_t>(count));
    for (size_t c = old; c < cols_.size(); ++c) {
        cols_[c].cells.assign(static_cast<size_t>(rowCount_), QString());
        cols_[c].width = defaultColWidth_;
    }
    ++revision_;
}

void TStringGrid::SetRowCount(int count) {
    // At least one row; shrinking drops the text of the bottom rows for good.
    rowCount_ = std::max(count, 1);
    for (auto& col : cols_)
        col.cells.resize(static_cast<size_t>(rowCount_));
    ++revision_;
}

const QString& TStringGrid::Cell(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= rowCount_)
        return kEmpty;
    return cols_[static_cast<size_t>(col)].cells[static_cast<size_t>(row)];
}

void TStringGrid::SetCell(int col, int row, const QString& text) {
    if (col < 0 || col >= ColCount() || row < 0 || row >= rowCount_)
        return;
    cols_[static_cast<size_t>(col)].cells[static_cast<size_t>(row)] = text;
    ++revision_;
}

void TStringGrid::ClearColumn(int col) {
    if (col < 0 || col >= ColCount())
        return;
    for (auto& cell : cols_[static_cast<size_t>(col)].cells)
        cell.clear();
    ++revision_;
}

void TStringGrid::RemoveColumn(int col) {
    // The last remaining column is never removed.
    if (col < 0 || col >= ColCount() || ColCount() <= 1)
        return;
    cols_.erase(cols_.begin() + col);
    ++revision_;
}

int TStringGrid::ColWidth(int col) const {
    if (col < 0 || col >= ColCount())
        return defaultColWidth_;
    return cols_[static_cast<size_t>(col)].width;
}

void TStringGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount())
        return;
    cols_[static_cast<size_t>(col)].width = width;
    ++revision_;
}

void TStringGrid::SetDefaultColWidth(int width) {
    defaultColWidth_ = width;
    for (auto& col : cols_)
        col.width = width;
    ++revision_;
}
