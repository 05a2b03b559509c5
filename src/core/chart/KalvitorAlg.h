#pragma once

#include <QString>

class TStringGrid;

// Row-0 texts of the result columns, to the right of the lap columns.
inline const QString kResultHeader = QStringLiteral("Uitslag");
inline const QString kLapsHeader = QStringLiteral("Ronden");
inline const QString kFinishedHeader = QStringLiteral("Gefinisht");

// Index of the rightmost column from ColCount-1 down to 2 whose row-0 text is exactly `name`; 0 when none.
int FindColumn(const TStringGrid& grid, const QString& name);

// Reversible scrambling of short texts: mode 0 unscrambles, any other mode scrambles.
QString DescrambleText(const QString& text, quint8 mode);
// The author line's name, kept scrambled in the program.
QString AuthorText();
