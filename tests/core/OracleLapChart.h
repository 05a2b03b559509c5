#pragma once

#include "files/Settings.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <optional>

// A slow, literal rendering of the batch build and of the result computation, kept beside the fast core as the
// reference it must agree with. Every search here is the plain scan, nothing indexed (columns from the
// last one down, rows until the first empty cell, the result column from top to bottom, the passing list line by
// line), so it stays easy to check by reading. Keep it that way: do not speed it up, and do not share code with
// src/core beyond the grid model, the text measurer and the settings record.
//
// Header-only on purpose: each tests/core/test_*.cpp builds into an executable of its own, and the benchmark
// includes this file too.
namespace Oracle {

// The main window's fields the result computation leaves behind.
struct TFields {
    int FinishScanStart = -1;
    int HighlightLimitCol = 0;
};

inline const QString kUitslag = QStringLiteral("Uitslag");
inline const QString kRonden = QStringLiteral("Ronden");
inline const QString kGefinisht = QStringLiteral("Gefinisht");

// Only "a".."z" are raised; every other character, accented letters included, stays as it is.
inline QChar UpperAscii(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        return QChar(char16_t(u - 32));
    return c;
}

inline QString UpperAscii(const QString& s) {
    QString up;
    for (qsizetype i = 0; i < s.size(); ++i)
        up.append(UpperAscii(s[i]));
    return up;
}

// Two start numbers name the same rider: same length, equal character by character once ASCII letters are raised.
inline bool SameRider(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

inline bool IsFlag(const QString& s) {
    return UpperAscii(s) == QStringLiteral("VLAG");
}

inline QString Eights(qsizetype count) {
    QString s;
    for (qsizetype i = 0; i < count; ++i)
        s.append(u'8');
    return s;
}

inline int FindColumn(const TStringGrid& grid, const QString& name) {
    int c = grid.ColCount() - 1;
    while (c > 1) {
        if (grid.Cell(c, 0) == name)
            break;
        c = c - 1;
    }
    return c > 1 ? c : 0;
}

inline void ClearWholeColumn(TStringGrid& grid, int col) {
    for (int r = 0; r < grid.RowCount(); ++r)
        grid.SetCell(col, r, QString());
}

inline void ResetLapChart(TStringGrid& grid, const TTextMeasure& measure) {
    for (int c = 1; c <= grid.ColCount() - 1; ++c)
        ClearWholeColumn(grid, c);
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetCell(1, 0, QStringLiteral("1"));
    grid.SetCell(0, 1, QStringLiteral("1"));
    grid.SetDefaultRowHeight(measure.TextHeight(QStringLiteral("Tyg")) + 2);
    grid.SetDefaultColWidth(measure.TextWidth(QStringLiteral("888A")));
}

// The batch build. Answers the passing counter, or nothing when the list is too short to build from.
inline std::optional<int> BuildLapChart(TStringGrid& grid, const QStringList& lines, const TTextMeasure& measure) {
    const int n = static_cast<int>(lines.size());
    if (n <= 1)
        return std::nullopt;
    ResetLapChart(grid, measure);
    grid.SetCell(0, 0, QStringLiteral("PL"));
    int cache[9] = {};
    for (int k = 4; k <= 8; ++k)
        cache[k] = measure.TextWidth(Eights(k));
    int counter = 0;
    for (int i = 0; i <= n - 1; ++i) {
        const QString s = lines[i];
        if (s.isEmpty())
            continue;
        if (IsFlag(s))
            continue;
        counter = counter + 1;
        int col = grid.ColCount() - 1;
        if (counter == 1) {
            grid.SetCell(1, 1, s);
        } else {
            // The rider's latest lap column: columns from the last one down, each from row 1 to its first gap.
            col = grid.ColCount() - 1;
            bool found = false;
            while (col >= 1) {
                int r = 1;
                for (;;) {
                    if (SameRider(grid.Cell(col, r), s)) {
                        found = true;
                        break;
                    }
                    if (r + 1 < grid.RowCount() && !grid.Cell(col, r + 1).isEmpty())
                        r = r + 1;
                    else
                        break;
                }
                if (found)
                    break;
                col = col - 1;
            }
            col = col + 1;
            if (col > grid.ColCount() - 1) {
                grid.SetColCount(grid.ColCount() + 1);
                ClearWholeColumn(grid, col);
                grid.SetCell(col, 0, QString::number(col));
            }
            int r = 1;
            while (r <= grid.RowCount() - 1 && !grid.Cell(col, r).isEmpty())
                r = r + 1;
            if (r == grid.RowCount()) {
                grid.SetRowCount(grid.RowCount() + 1);
                grid.SetCell(0, r, QString::number(r));
            }
            grid.SetCell(col, r, s);
        }
        const qsizetype len = s.size();
        if (len >= 3 && len <= 7) {
            if (grid.ColWidth(col) < cache[len + 1])
                grid.SetColWidth(col, cache[len + 1]);
        } else if (len >= 8) {
            const int w = measure.TextWidth(Eights(len + 1));
            if (w > grid.ColWidth(col))
                grid.SetColWidth(col, w);
        }
    }
    return counter;
}

// round(L / 100 * percent) + extra, at most L. The product is formed in the 80-bit format and rounded to
// nearest with ties to even, which is the floating-point environment's default rounding.
inline long long MinimumLap(int lastLap, qint32 minLapPercent, qint32 extraLaps) {
    long double q = static_cast<long double>(lastLap) / 100.0L;
    q = q * static_cast<long double>(minLapPercent);
    const int oldMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long long rounded = std::llrint(q);
    std::fesetround(oldMode);
    long long m = rounded + extraLaps;
    if (m > lastLap)
        m = lastLap;
    return m;
}

inline bool IsInResultColumn(const TStringGrid& grid, const QString& s, int col) {
    if (s.isEmpty())
        return true;
    for (int r = 1; r <= grid.RowCount() - 1; ++r)
        if (SameRider(s, grid.Cell(col, r)))
            return true;
    return false;
}

inline bool HasFinished(const QString& s, const QStringList& lines, int rowCount, qint32 flags, int& finishScanStart) {
    const int n = static_cast<int>(lines.size());
    if (finishScanStart == -1) {
        const long long lowWide = static_cast<long long>(n) - 1 - 2 * static_cast<long long>(rowCount);
        const int low = static_cast<int>(std::max(0LL, lowWide));
        int flagLine = -1;
        for (int i = n - 1; i >= low; --i) {
            if (finishScanStart == -1 && SameRider(lines[i], s))
                finishScanStart = i;
            if (IsFlag(lines[i])) {
                flagLine = i;
                break;
            }
        }
        if (flagLine >= 0)
            finishScanStart = flagLine + 1;
        else if (finishScanStart == -1)
            finishScanStart = 0;
        if (flagLine < 0 && (flags & rfWinnerNotFirstFlagged) != 0 && finishScanStart >= 2) {
            const int p = finishScanStart;
            for (int i = p - 1; i >= 1; --i) {
                bool passedAgain = false;
                for (int j = p + 1; j <= n - 1; ++j)
                    if (SameRider(lines[i], lines[j]))
                        passedAgain = true;
                if (passedAgain) {
                    finishScanStart = i - 1;
                    break;
                }
            }
        }
    }
    for (int k = finishScanStart; k <= n - 1; ++k)
        if (SameRider(lines[k], s))
            return true;
    return false;
}

inline int AppendEmptyColumn(TStringGrid& grid, const QString& header) {
    const int col = grid.ColCount();
    grid.SetColCount(col + 1);
    ClearWholeColumn(grid, col);
    grid.SetCell(col, 0, header);
    return col;
}

inline void EmptyResultRows(TStringGrid& grid, int col) {
    for (int r = 1; r <= grid.RowCount() - 1; ++r)
        grid.SetCell(col, r, QString());
}

// Takes one column out by moving every column right of it one place left, cells and width, then dropping the
// last column.
inline void RemoveSingleColumn(TStringGrid& grid, int col) {
    for (int c = col; c < grid.ColCount() - 1; ++c) {
        for (int r = 0; r < grid.RowCount(); ++r)
            grid.SetCell(c, r, grid.Cell(c + 1, r));
        grid.SetColWidth(c, grid.ColWidth(c + 1));
    }
    grid.SetColCount(grid.ColCount() - 1);
}

inline void AddLapsColumn(TStringGrid& grid, qint32 flags, const TTextMeasure& measure, int& lapsCol) {
    if ((flags & rfShowLaps) == 0)
        return;
    lapsCol = AppendEmptyColumn(grid, kRonden);
    grid.SetColWidth(lapsCol, measure.TextWidth(kRonden + QStringLiteral("W")));
}

inline void AddFinishedColumn(TStringGrid& grid, qint32 flags, const TTextMeasure& measure, int& finishedCol) {
    if ((flags & rfMarkFinished) == 0)
        return;
    finishedCol = AppendEmptyColumn(grid, kGefinisht);
    grid.SetColWidth(finishedCol, measure.TextWidth(kGefinisht + QStringLiteral("W")));
}

inline void ComputeResults(TStringGrid& grid, const QStringList& lines, const TSettingsRec& settings,
                           const TTextMeasure& measure, TFields& fields) {
    const qint32 flags = settings.ResultFlags;
    int u = FindColumn(grid, kUitslag);
    int r = FindColumn(grid, kRonden);
    int g = FindColumn(grid, kGefinisht);
    bool fill = true;
    if (u == 0 && (flags & rfDetermineResult) == 0) {
        fill = false;
    } else if (u == 0) {
        u = AppendEmptyColumn(grid, kUitslag);
        AddLapsColumn(grid, flags, measure, r);
        AddFinishedColumn(grid, flags, measure, g);
    } else {
        EmptyResultRows(grid, u);
        if ((flags & rfDetermineResult) == 0) {
            grid.SetColCount(u);
            fill = false;
        } else {
            if (r == 0) {
                AddLapsColumn(grid, flags, measure, r);
            } else {
                EmptyResultRows(grid, r);
                if ((flags & rfShowLaps) == 0) {
                    RemoveSingleColumn(grid, r);
                    if (g > r)
                        g = g - 1;
                    r = 0;
                }
            }
            if (g == 0) {
                AddFinishedColumn(grid, flags, measure, g);
            } else {
                EmptyResultRows(grid, g);
                if ((flags & rfMarkFinished) == 0) {
                    RemoveSingleColumn(grid, g);
                    if (r > g)
                        r = r - 1;
                    g = 0;
                }
            }
        }
    }

    if (fill) {
        const int lastLap = u - 1;
        const long long m = MinimumLap(lastLap, settings.MinLapPercent, settings.ExtraLaps);
        const int lowest = static_cast<int>(std::max(m, 1LL));
        grid.SetColWidth(u, measure.TextWidth(kUitslag + QStringLiteral("W")));
        fields.FinishScanStart = -1;
        int next = 1;
        bool full = false;
        for (int c = lastLap; c >= lowest && !full; --c) {
            int row = 1;
            for (;;) {
                const QString s = grid.Cell(c, row);
                if (!IsInResultColumn(grid, s, u)) {
                    const bool f = HasFinished(s, lines, grid.RowCount(), flags, fields.FinishScanStart);
                    if ((flags & rfMustHaveFinished) == 0 || f) {
                        grid.SetCell(u, next, s);
                        if ((flags & rfShowLaps) != 0 && r > 0)
                            grid.SetCell(r, next, QString::number(c));
                        if (f && (flags & rfMarkFinished) != 0 && g > 0)
                            grid.SetCell(g, next, QStringLiteral("Ja"));
                        next = next + 1;
                        const int w = measure.TextWidth(Eights(s.size() + 1));
                        if (grid.ColWidth(u) < w)
                            grid.SetColWidth(u, w);
                    }
                }
                if (next > grid.RowCount() - 1) {
                    full = true;
                    break;
                }
                row = row + 1;
                if (row >= grid.RowCount() || grid.Cell(c, row).isEmpty())
                    break;
            }
        }
    }

    const int found = FindColumn(grid, kUitslag);
    fields.HighlightLimitCol = found >= 2 ? found : grid.ColCount();
}

} // namespace Oracle
