#pragma once

#include "ResultSheetFile.h"

#include <QByteArray>

struct TDaySheet;

// The day's sheet in a published format, by the window and by kalvitor-export alike. Empty only when the PDF could
// not be made (it needs a QGuiApplication).
QByteArray DaySheetBytes(const TDaySheet& sheet, TSheetFormat format);
