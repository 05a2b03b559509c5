#pragma once

#include <QByteArray>

struct TDaySheet;

// The day's sheets (day result, practice ranking, red-flag result) as a PDF on A4: landscape when a table has more
// columns than a portrait page holds. Needs a QGuiApplication. Empty when the PDF cannot be made.
QByteArray DaySheetPdf(const TDaySheet& sheet);
