#pragma once

#include <QString>

#include <functional>

class TStringGrid;

// Receives a long text piece by piece, in order.
using TTextSink = std::function<void(const QString& piece)>;

// The whole chart: every row, cells joined by one tab, each line ending in CR LF.
QString ChartAsTabText(const TStringGrid& grid);
// The same text handed out a block of rows at a time, so a chart of a million passings is written out without
// ever being held whole.
void WriteChartAsTabText(const TStringGrid& grid, const TTextSink& sink);
// The start numbers of the result column, one per line ending in CR LF; empty cells are skipped.
QString ResultAsText(const TStringGrid& grid);
