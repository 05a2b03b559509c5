#include "chart/LapChart.h"

#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"

#include <array>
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
class TEightsCache {
public:
    explicit TEightsCache(const TTextMeasure& measure) : measure_(measure) {
        for (size_t k = 0; k < widths_.size(); ++k)
            widths_[k] = measure.TextWidth(Eights(static_cast<qsizetype>(k) + 4));
    }
    int WidthFor(const QString& text) const {
        const auto len = text.size();
        if (len <= 2)
            return 0;
        if (len <= 7)
            return widths_[static_cast<size_t>(len - 3)];
        return EightsWidth(len + 1, measure_);
    }

private:
    const TTextMeasure& measure_;
    std::array<int, 5> widths_{};
};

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
    ResetLapChart(grid, measure);
    const TEightsCache eights(measure);

    // A passing lands in the column of its lap, and each column fills from row 1 without gaps, so the fill
    // height per column says where every passing goes.
    TLapCounter laps;
    std::vector<int> filled(2, 0);
    int passings = 0;
    for (int i = 0; i < n; ++i) {
        const QString s = lines.Line(i);
        const int col = laps.Take(s);
        if (col == 0)
            continue;
        ++passings;
        if (col > grid.ColCount() - 1) {
            AppendLapColumn(grid, col);
            filled.resize(static_cast<size_t>(col) + 1, 0);
        }
        const int row = ++filled[static_cast<size_t>(col)];
        if (row >= grid.RowCount())
            AppendPositionRow(grid, row);
        grid.SetCell(col, row, s);
        Widen(grid, col, eights.WidthFor(s));
    }
    return passings;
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
