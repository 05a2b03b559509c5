#pragma once

#include <QString>

#include <vector>

// The lap chart's grid model: text cells addressed as (column, row), a column width per column and one
// row height for every row. Column-major, because the chart grows and is read one lap column at a time.
class TStringGrid {
public:
    TStringGrid(int colCount = 2, int rowCount = 2);

    int ColCount() const { return static_cast<int>(cols_.size()); }
    int RowCount() const { return rowCount_; }
    void SetColCount(int count);
    void SetRowCount(int count);

    const QString& Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // Empties rows 0 to RowCount-1 of one column.
    void ClearColumn(int col);
    // Takes one column out; the columns to its right move one place left with their cells and widths.
    void RemoveColumn(int col);

    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int DefaultColWidth() const { return defaultColWidth_; }
    // Gives every column this width again; individual widths are discarded.
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height) { defaultRowHeight_ = height; }

    // Counts every change, so a view can tell cheaply whether it must repaint.
    quint64 Revision() const { return revision_; }

private:
    struct Column {
        std::vector<QString> cells;
        int width = 64;
    };
    std::vector<Column> cols_;
    int rowCount_ = 0;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    quint64 revision_ = 0;
};
