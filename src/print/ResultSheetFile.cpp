/*
 * Maps format names and file extensions to TSheetFormat and back to an extension, sends a result
 * sheet to its HTML, CSV or PDF builder, and pairs a race's published sheet with the number of its
 * check's open warnings.
 */
#include "ResultSheetFile.h"

#include <QFileInfo>

#include "ResultSheetPdf.h"
#include "publish/ResultSheet.h"
#include "publish/ResultSheetCsv.h"
#include "publish/ResultSheetHtml.h"
#include "race/Race.h"

std::optional<TSheetFormat> SheetFormatFromName(const QString& name) {
    // Compared in lower case, so "PDF" and "Pdf" both give Pdf; any other name gives no format.
    const QString lower = name.toLower();
    if (lower == u"html")
        return TSheetFormat::Html;
    if (lower == u"csv")
        return TSheetFormat::Csv;
    if (lower == u"pdf")
        return TSheetFormat::Pdf;
    return std::nullopt;
}

std::optional<TSheetFormat> SheetFormatFromPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    // "htm" is accepted only as an extension: "uitslag.HTM" gives Html, while "a.txt" or a name
    // without a suffix gives none.
    if (suffix.compare(u"htm", Qt::CaseInsensitive) == 0)
        return TSheetFormat::Html;
    return SheetFormatFromName(suffix);
}

QString SheetFormatExtension(TSheetFormat format) {
    switch (format) {
    case TSheetFormat::Html:
        return QStringLiteral(".html");
    case TSheetFormat::Csv:
        return QStringLiteral(".csv");
    case TSheetFormat::Pdf:
        return QStringLiteral(".pdf");
    }
    return {};
}

QByteArray ResultSheetBytes(const TResultSheet& sheet, TSheetFormat format, const QLocale& locale) {
    switch (format) {
    case TSheetFormat::Html:
        return ResultSheetHtml(sheet, locale);
    case TSheetFormat::Csv:
        return ResultSheetCsv(sheet);
    case TSheetFormat::Pdf:
        return ResultSheetPdf(sheet, locale);
    }
    // A value outside the three formats gives empty bytes.
    return {};
}

TSheetToPublish SheetToPublish(const TRace& race, const TSettingsRec& settings, TSheetFormat format,
                               const QLocale& locale) {
    // The open warnings are the size of the check's warning list when the sheet is made.
    return {ResultSheetBytes(race.ResultSheet(settings), format, locale),
            static_cast<int>(race.Check().Warnings().size())};
}

QString OpenWarningsText(int count) {
    // Only 1 takes the singular; 0 reads "0 meldingen ... staan nog open".
    return count == 1 ? QStringLiteral("1 melding van de controle staat nog open")
                      : QStringLiteral("%1 meldingen van de controle staan nog open").arg(count);
}
