#pragma once

#include <QString>

class TStringGrid;

// The whole chart: every row, cells joined by one tab, each line ending in CR LF.
QString ChartAsTabText(const TStringGrid& grid);
// The start numbers of the result column, one per line ending in CR LF; empty cells are skipped.
QString ResultAsText(const TStringGrid& grid);
