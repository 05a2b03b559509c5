#include "DaySheetPdf.h"

#include <algorithm>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextOption>
#include <QTextTable>

#include "day/DaySheet.h"

namespace {
// Position, number, name and two motos with total and tie reason still fit across a portrait page.
constexpr qsizetype kPortraitColumns = 7;
} // namespace

QByteArray DaySheetPdf(const TDaySheet& sheet) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(sheet.Title);
        writer.setCreator(QStringLiteral("Kalvitor"));
        qsizetype columns = 0;
        for (const TDaySheetTable& table : sheet.Tables)
            columns = std::max(columns, table.Columns.size());
        const auto orientation = columns > kPortraitColumns ? QPageLayout::Landscape : QPageLayout::Portrait;
        // No margins of the writer's own: printing a text document keeps 2 cm around the text already, and both
        // together left the tables too narrow for a name on one line.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(), QPageLayout::Millimeter));
        QTextDocument document;
        document.setMetaInformation(QTextDocument::CssMedia, QStringLiteral("print"));
        QTextOption option = document.defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        document.setDefaultTextOption(option);
        document.setHtml(QString::fromUtf8(DaySheetHtml(sheet)));
        document.print(&writer);
    }
    buffer.close();
    return bytes;
}
