#include "publish/ResultSheetCsv.h"

#include "publish/ResultSheet.h"
#include "publish/SheetCells.h"

#include <QLocale>

QString CsvField(const QString& text) {
    QString field = text;
    for (QChar& c : field)
        if (c.unicode() < 0x20 && c != u'\t')
            c = u' ';
    // Text from the entry list that starts like a formula would be run by a spreadsheet; a quote mark keeps it text.
    if (!field.isEmpty() && QStringLiteral("=+-@\t").contains(field[0]))
        field.prepend(u'\'');
    if (field.contains(u';') || field.contains(u'"'))
        field = u'"' + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return field;
}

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
            if (sheet.HasTimes)
                cells << SheetTimeCells(row, sheet.CircuitLength, format);
            cells << CsvField(SheetStatusText(row));
            text += cells.join(u';') + QStringLiteral("\r\n");
        }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
