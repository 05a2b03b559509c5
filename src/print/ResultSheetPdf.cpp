#include "ResultSheetPdf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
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
        // Laid out at the screen's 96 dpi, the style's pixel sizes (padding, rules) look as in a browser.
        writer.setResolution(96);
        // The eleven columns of a timed sheet need the width of a landscape page.
        const auto orientation = sheet.HasTimes ? QPageLayout::Landscape : QPageLayout::Portrait;
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        QTextDocument document;
        document.documentLayout()->setPaintDevice(&writer);
        // The sheet's print rules (smaller type, no scrolling box) are the ones that fit a page.
        document.setMetaInformation(QTextDocument::CssMedia, QStringLiteral("print"));
        // Break lines between words only: by default a squeezed name column would be cut letter by letter.
        QTextOption option = document.defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        document.setDefaultTextOption(option);
        document.setHtml(QString::fromUtf8(ResultSheetHtml(sheet, locale, TSheetHtmlReader::QtText)));

        // Every page is headed by the title, the date and its number; the sheet flows in the room below.
        QFont headFont = document.defaultFont();
        headFont.setPointSizeF(8);
        const QFontMetricsF metrics(headFont, &writer);
        const qreal band = metrics.height() * 2;
        const QSizeF body(writer.width(), writer.height() - band);
        // A class's title is a head row of its table, which the layout repeats on every page the table runs
        // onto and never leaves at a page foot without the table's first row.
        document.setPageSize(body);

        const int pages = std::max(document.pageCount(), 1);
        QPainter painter(&writer);
        const QString running =
            sheet.Subtitle.isEmpty() ? sheet.Title : sheet.Title + QStringLiteral(" \u2013 ") + sheet.Subtitle;
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.setFont(headFont);
            painter.setPen(Qt::black);
            const QRectF head(0, 0, body.width(), metrics.height());
            const QString number = QStringLiteral("Pagina %1 van %2").arg(page + 1).arg(pages);
            painter.drawText(head, Qt::AlignRight | Qt::AlignVCenter, number);
            // The first page carries the title large in the sheet itself.
            if (page > 0)
                painter.drawText(
                    head.adjusted(0, 0, -metrics.horizontalAdvance(number) - metrics.height(), 0),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(running, Qt::ElideRight,
                                       head.width() - metrics.horizontalAdvance(number) - metrics.height()));
            painter.save();
            painter.translate(0, band - page * body.height());
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, page * body.height(), body.width(), body.height());
            painter.setClipRect(context.clip);
            document.documentLayout()->draw(&painter, context);
            painter.restore();
        }
    }
    buffer.close();
    return bytes;
}
