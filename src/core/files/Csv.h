#pragma once

#include <QChar>
#include <QString>

// The one quoting rule of every CSV file this program writes. Control characters other than a tab become blanks; a
// field that a spreadsheet would start as a formula ("=", "+", "-", "@", a tab or line break first, possibly after
// apostrophes) gets an apostrophe before it, so it stays the text it is; a field holding a separator (";", ",", a
// tab) or a double quote is put in double quotes, so no other separator can look likelier when it is read back.
QString CsvField(const QString& text);

// Undoes the apostrophe CsvField puts before a formula-like field, so a file written here reads back as it was.
// Any other field is left as it is.
QString CsvFieldText(const QString& field);

// Whether a spreadsheet would take `text` for a formula.
bool StartsLikeFormula(const QString& text);
