#include "ResultSheetPdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextOption>

#include "publish/ResultSheet.h"
#include "publish/ResultSheetHtml.h"

QByteArray ResultSheetPdf(const TResultSheet& sheet, const QLocale& locale) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(sheet.Title);
        writer.setCreator(QStringLiteral("Kalvitor"));
        // The eleven columns of a timed sheet need the width of a landscape page.
        const auto orientation = sheet.HasTimes ? QPageLayout::Landscape : QPageLayout::Portrait;
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        QTextDocument document;
        // The sheet's print rules (smaller type, no scrolling box) are the ones that fit a page.
        document.setMetaInformation(QTextDocument::CssMedia, QStringLiteral("print"));
        // Break lines between words only: by default a squeezed name column would be cut letter by letter.
        QTextOption option = document.defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        document.setDefaultTextOption(option);
        document.setHtml(QString::fromUtf8(ResultSheetHtml(sheet, locale, TSheetHtmlReader::QtText)));
        document.print(&writer);
    }
    buffer.close();
    return bytes;
}
