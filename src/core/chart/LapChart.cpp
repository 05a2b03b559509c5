#include "chart/LapChart.h"

#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"

#include <algorithm>
#include <vector>

namespace {
QString Eights(qsizetype count) {
    return QString(count, u'8');
}

int RowHeightFor(const TTextMeasure& measure) {
    return measure.TextHeight(QStringLiteral("Tyg")) + 2;
}

void AppendLapColumn(TStringGrid& grid, int col) {
    grid.SetColCount(col + 1);
    grid.ClearColumn(col);
    grid.SetCell(col, 0, QString::number(col));
}

void AppendPositionRow(TStringGrid& grid, int row) {
    grid.SetRowCount(row + 1);
    grid.SetCell(0, row, QString::number(row));
}

// Widths of 4 to 8 "8"s, measured once per build.
std::vector<int> EightsWidths(const TTextMeasure& measure) {
    std::vector<int> widths;
    for (int k = 4; k <= 8; ++k)
        widths.push_back(measure.TextWidth(Eights(k)));
    return widths;
}

// The width an entry of `text` needs, from the measured widths where they reach.
int EntryWidth(const std::vector<int>& eights, const QString& text, const TTextMeasure& measure) {
    const auto len = text.size();
    if (len <= 2)
        return 0;
    if (len <= 7 && static_cast<size_t>(len - 3) < eights.size())
        return eights[static_cast<size_t>(len - 3)];
    return EightsWidth(len + 1, measure);
}

void Widen(TStringGrid& grid, int col, int width) {
    if (width > grid.ColWidth(col))
        grid.SetColWidth(col, width);
}
} // namespace

void ResetLapChart(TStringGrid& grid, const TTextMeasure& measure) {
    for (int c = 1; c < grid.ColCount(); ++c)
        grid.ClearColumn(c);
    grid.SetColCount(2);
    grid.SetRowCount(2);
    // The position column is headed from the start, so a chart typed live reads as one built from the list.
    grid.SetCell(0, 0, QStringLiteral("PL"));
    grid.SetCell(1, 0, QStringLiteral("1"));
    grid.SetCell(0, 1, QStringLiteral("1"));
    grid.SetDefaultRowHeight(RowHeightFor(measure));
    grid.SetDefaultColWidth(measure.TextWidth(QStringLiteral("888A")));
}

int MinimumEntryWidth(const QString& text, const TTextMeasure& measure) {
    return text.size() > 2 ? EightsWidth(text.size() + 1, measure) : 0;
}

void WidenForEntry(TStringGrid& grid, int col, const QString& text, const TTextMeasure& measure) {
    Widen(grid, col, MinimumEntryWidth(text, measure));
}

void FitLapChartToFont(TStringGrid& grid, const TTextMeasure& measure) {
    grid.SetDefaultRowHeight(RowHeightFor(measure));
    grid.SetDefaultColWidth(measure.TextWidth(QStringLiteral("888")));
    if (grid.ColCount() <= 1 || grid.RowCount() <= 1)
        return;
    for (int c = 1; c < grid.ColCount(); ++c) {
        // Row 0, then down the column until its first empty cell.
        for (int r = 0; r < grid.RowCount(); ++r) {
            if (r > 0 && grid.Cell(c, r).isEmpty())
                break;
            Widen(grid, c, MinimumEntryWidth(grid.Cell(c, r), measure));
        }
    }
}

std::optional<int> BuildLapChart(TStringGrid& grid, const TLineSource& lines, const TTextMeasure& measure) {
    const int n = lines.LineCount();
    if (n <= 1)
        return std::nullopt;
    TPlacedLines placed;
    placed.Reset(grid, measure);
    return placed.PlaceAll(grid, lines, n, measure);
}

std::optional<TLivePlacement> PlaceLivePassing(TStringGrid& grid, const TLineSource& lines, int caretLine,
                                               bool liveMode) {
    TLapCountIndex index;
    return PlaceLivePassing(grid, lines, caretLine, liveMode, index);
}

std::optional<TLivePlacement> PlaceLivePassing(TStringGrid& grid, const TLineSource& lines, int caretLine,
                                               bool liveMode, TLapCountIndex& index) {
    const int b = caretLine - 1;
    if (b < 0 || b >= lines.LineCount())
        return std::nullopt;
    const QString s = lines.Line(b);
    if (s.isEmpty() || IsFlagLine(s) || !liveMode)
        return std::nullopt;

    const int lap = 1 + index.CountBefore(lines, b, s);
    TLivePlacement placed{s, b, lap, 0, false};
    // Lines pasted while live can leave the chart short of several laps: every missing lap column is
    // appended with its header, so the passing lands in its own lap.
    while (lap > grid.ColCount() - 1) {
        AppendLapColumn(grid, grid.ColCount());
        placed.columnAdded = true;
    }

    int row = 1;
    while (row < grid.RowCount() && !grid.Cell(lap, row).isEmpty())
        ++row;
    if (row > 1 && grid.Cell(lap, row - 1) == s)
        return std::nullopt;
    if (row == grid.RowCount())
        AppendPositionRow(grid, row);
    grid.SetCell(lap, row, s);
    placed.row = row;
    return placed;
}

void TPlacedLines::Reset(TStringGrid& grid, const TTextMeasure& measure) {
    ResetLapChart(grid, measure);
    cells_.clear();
    laps_.Clear();
    filled_.assign(2, 0);
    widths_ = EightsWidths(measure);
}

bool TPlacedLines::TakeBackTo(TStringGrid& grid, int line) {
    line = std::max(line, 0);
    if (line >= Lines())
        return false;
    // The latest line first: each column then empties from the bottom up, and the counter gives back laps in the
    // order it took them. The cell still holds the text the line had when it was placed.
    for (int i = Lines() - 1; i >= line; --i) {
        const TLineCell cell = cells_[static_cast<size_t>(i)];
        if (cell.lap == 0)
            continue;
        laps_.Untake(grid.Cell(cell.lap, cell.row));
        grid.SetCell(cell.lap, cell.row, QString());
        filled_[static_cast<size_t>(cell.lap)] = cell.row - 1;
    }
    cells_.resize(static_cast<size_t>(line));
    // A rider's later laps stand in later columns, so the columns fill less from left to right: the last column in
    // use is the last one with a passing, and the first column is the tallest.
    int lastCol = static_cast<int>(filled_.size()) - 1;
    while (lastCol > 1 && filled_[static_cast<size_t>(lastCol)] == 0)
        --lastCol;
    filled_.resize(static_cast<size_t>(lastCol) + 1);
    if (grid.ColCount() > lastCol + 1)
        grid.SetColCount(lastCol + 1);
    const int rows = std::max(filled_[1] + 1, 2);
    if (grid.RowCount() > rows)
        grid.SetRowCount(rows);
    return true;
}

std::optional<TLivePlacement> TPlacedLines::Place(TStringGrid& grid, const QString& text, const TTextMeasure& measure) {
    // A passing lands in the column of its lap, and each column fills from row 1 without gaps, so the fill height
    // per column says where every passing goes.
    const int line = Lines();
    const int lap = laps_.Take(text);
    if (lap == 0) {
        cells_.push_back({});
        return std::nullopt;
    }
    TLivePlacement placed{text, line, lap, 0, false};
    while (lap > grid.ColCount() - 1) {
        AppendLapColumn(grid, grid.ColCount());
        placed.columnAdded = true;
    }
    if (filled_.size() <= static_cast<size_t>(lap))
        filled_.resize(static_cast<size_t>(lap) + 1, 0);
    const int row = ++filled_[static_cast<size_t>(lap)];
    if (row >= grid.RowCount())
        AppendPositionRow(grid, row);
    grid.SetCell(lap, row, text);
    Widen(grid, lap, EntryWidth(widths_, text, measure));
    placed.row = row;
    cells_.push_back({lap, row});
    return placed;
}

int TPlacedLines::PlaceAll(TStringGrid& grid, const TLineSource& lines, int count, const TTextMeasure& measure) {
    int passings = 0;
    cells_.reserve(static_cast<size_t>(count));
    for (int i = Lines(); i < count; ++i)
        if (Place(grid, lines.Line(i), measure))
            ++passings;
    return passings;
}
