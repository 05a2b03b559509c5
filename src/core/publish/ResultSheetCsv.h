#pragma once

#include <QByteArray>
#include <QString>

struct TResultSheet;

// UTF-8 with BOM, `;` between fields, decimal comma, CR LF: the header row, then one row per rider in result
// order, riders without a result last with an empty "Pos".
QByteArray ResultSheetCsv(const TResultSheet& sheet);
