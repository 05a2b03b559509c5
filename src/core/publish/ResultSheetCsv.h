#pragma once

#include <QByteArray>
#include <QString>

struct TResultSheet;

// UTF-8 with BOM, `;` between fields, decimal comma, CR LF: the header row, then one row per rider in result
// order, riders without a result last with an empty "Pos".
QByteArray ResultSheetCsv(const TResultSheet& sheet);

// One field of such a file: control characters made spaces, text that a spreadsheet would run as a formula kept
// as text, quoted when it holds a separator or a quote mark.
QString CsvField(const QString& text);
