#include "publish/ResultSheetCsv.h"

#include "files/Csv.h"
#include "model/OutputLocale.h"
#include "publish/ResultSheet.h"
#include "publish/SheetCells.h"

#include <QLocale>

QByteArray ResultSheetCsv(const TResultSheet& sheet) {
    // Dutch spreadsheets read a decimal comma; the time separator stays ":".
    const TCellFormat format{TCellStyle::Csv, OutputLocale(), u','};
    QStringList header = ResultSheetColumns(sheet.HasTimes);
    header.insert(1, QStringLiteral("Pos. klasse"));
    header << QStringLiteral("Status");
    QString text = header.join(u';') + QStringLiteral("\r\n");
    for (const auto* rows : {&sheet.Overall.Ranked, &sheet.Overall.NotRanked, &sheet.Overall.NotStarted})
        for (const TSheetRow& row : *rows) {
            QStringList cells = {SheetNumberText(row.Position),
                                 SheetNumberText(row.ClassPosition),
                                 CsvField(row.StartNumber),
                                 CsvField(row.Name),
                                 CsvField(row.Club),
                                 CsvField(row.Class),
                                 QString::number(row.Laps)};
            // Our own values are written so that no spreadsheet takes them for a formula (times and speeds as numbers
            // with a decimal comma, a gap without a sign); only the texts from outside above need the guard.
            if (sheet.HasTimes)
                cells << SheetTimeCells(row, sheet.CircuitLength, format);
            cells << SheetStatusText(row);
            text += cells.join(u';') + QStringLiteral("\r\n");
        }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
