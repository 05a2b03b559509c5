/*
 * Picks the day sheet's bytes by format: CSV and PDF have their own builders, while HTML and any
 * other value fall through to HTML.
 */
#include "DaySheetFile.h"

#include "DaySheetPdf.h"

#include "day/DaySheet.h"

QByteArray DaySheetBytes(const TDaySheet& sheet, TSheetFormat format) {
    switch (format) {
    case TSheetFormat::Csv:
        return DaySheetCsv(sheet);
    case TSheetFormat::Pdf:
        return DaySheetPdf(sheet);
    case TSheetFormat::Html:
        break;
    }
    return DaySheetHtml(sheet);
}
