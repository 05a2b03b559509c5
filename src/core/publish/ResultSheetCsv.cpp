#include "publish/ResultSheetCsv.h"

#include "files/Csv.h"
#include "publish/ResultSheet.h"
#include "publish/SheetCells.h"

#include <QLocale>

QByteArray ResultSheetCsv(const TResultSheet& sheet) {
    // Dutch spreadsheets read a decimal comma; the time separator stays ":".
    const TCellFormat format{TCellStyle::Csv, QLocale(QLocale::Dutch, QLocale::Netherlands), u','};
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
            if (sheet.HasTimes) {
                // The times are numbers for the spreadsheet to read; the gap in laps is words, and "+2 ronden" would
                // start a formula.
                QStringList times = SheetTimeCells(row, sheet.CircuitLength, format);
                if (row.LapsBehind > 0)
                    times[1] = CsvField(times[1]);
                cells << times;
            }
            cells << CsvField(SheetStatusText(row));
            text += cells.join(u';') + QStringLiteral("\r\n");
        }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
