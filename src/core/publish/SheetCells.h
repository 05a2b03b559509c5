#pragma once

#include "model/DateTime.h"
#include "publish/ResultSheet.h"

#include <QLocale>
#include <QString>
#include <QStringList>

// The texts of a result sheet's cells, shared by its writers.

enum class TCellStyle { Html, Csv };

struct TCellFormat {
    TCellStyle Style;
    QLocale Locale;
    QChar Fraction; // before the milliseconds
};

// "Pos", "Nr", "Naam", "Club", "Klasse", "Ronden", and with times "Totaaltijd", "Achterstand", "Snelste ronde",
// "In ronde", "Gem. snelheid".
QStringList ResultSheetColumns(bool hasTimes);

// A duration on the sheet: "n:ss.zzz" as everywhere in the program below an hour; from an hour on "h:mm:ss.zzz"
// with every hour counted (a long race must not lose its whole hours or days). `fraction` goes before the
// milliseconds. Empty when the duration cannot be shown.
QString SheetDurationText(TDateTime duration, const QLocale& locale, QChar fraction = u'.');

// A place or count; empty for 0.
QString SheetNumberText(int value);

// The cells of the time columns, in their order.
QStringList SheetTimeCells(const TSheetRow& row, qint32 circuitLength, const TCellFormat& format);

// The "Status" cell: the officials' decision, and for a rider without a place the reason.
QString SheetStatusText(const TSheetRow& row);
