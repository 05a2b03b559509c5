#include "chart/ChartText.h"

#include "chart/KalvitorAlg.h"
#include "model/StringGrid.h"

#include <algorithm>
#include <vector>

namespace {
// Rows handed out together: the grid keeps its cells column by column, so a block of rows is read down each column
// once, instead of jumping from column to column for every cell.
constexpr int kRowBlock = 64;

class TRowBlocks {
public:
    explicit TRowBlocks(const TStringGrid& grid)
        : grid_(grid), cols_(grid.ColCount()), cells_(static_cast<size_t>(kRowBlock) * static_cast<size_t>(cols_)) {}

    // Rows top .. top + kRowBlock - 1 (as far as the grid goes) as text lines.
    void Append(int top, QString& text) {
        const int count = std::min(kRowBlock, grid_.RowCount() - top);
        for (int c = 0; c < cols_; ++c)
            for (int i = 0; i < count; ++i)
                Cell(i, c) = &grid_.Cell(c, top + i);
        for (int i = 0; i < count; ++i) {
            text += *Cell(i, 0);
            for (int c = 1; c < cols_; ++c) {
                text += u'\t';
                text += *Cell(i, c);
            }
            text += QStringLiteral("\r\n");
        }
    }

private:
    const QString*& Cell(int i, int c) {
        return cells_[static_cast<size_t>(i) * static_cast<size_t>(cols_) + static_cast<size_t>(c)];
    }

    const TStringGrid& grid_;
    int cols_;
    std::vector<const QString*> cells_;
};

qsizetype ChartTextLength(const TStringGrid& grid) {
    const int cols = grid.ColCount();
    const int rows = grid.RowCount();
    qsizetype length = static_cast<qsizetype>(rows) * (cols - 1 + 2);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            length += grid.Cell(c, r).size();
    return length;
}
} // namespace

QString ChartAsTabText(const TStringGrid& grid) {
    QString text;
    text.reserve(ChartTextLength(grid));
    TRowBlocks blocks(grid);
    for (int top = 0; top < grid.RowCount(); top += kRowBlock)
        blocks.Append(top, text);
    return text;
}

void WriteChartAsTabText(const TStringGrid& grid, const TTextSink& sink) {
    TRowBlocks blocks(grid);
    QString piece;
    for (int top = 0; top < grid.RowCount(); top += kRowBlock) {
        piece.clear();
        blocks.Append(top, piece);
        sink(piece);
    }
}

QString ResultAsText(const TStringGrid& grid) {
    const int col = FindColumn(grid, kResultHeader);
    QString text;
    if (col == 0)
        return text;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (!grid.Cell(col, r).isEmpty())
            text += grid.Cell(col, r) + QStringLiteral("\r\n");
    }
    return text;
}
