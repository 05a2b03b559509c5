#include "ResultSheetPdf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTextTable>

#include <algorithm>
#include <vector>

#include "publish/ResultSheet.h"
#include "publish/ResultSheetHtml.h"

namespace {
// More characters than a whole line of the page holds in the sheet's type; a longer cell (a damaged race or list)
// is cut here, so the layout never measures and wraps megabytes of it.
constexpr qsizetype kMostShown = 160;

void CutToPage(QString& text) {
    if (text.size() <= kMostShown)
        return;
    const qsizetype end = text[kMostShown - 1].isHighSurrogate() ? kMostShown - 1 : kMostShown;
    text.truncate(end);
}

void CutToPage(TSheetTable& table) {
    for (auto* rows : {&table.Ranked, &table.NotRanked})
        for (TSheetRow& row : *rows)
            for (QString* text : {&row.StartNumber, &row.Name, &row.Club, &row.Class})
                CutToPage(*text);
}

// A row that heads a group of riders without a place: one cell across the table, saying which group.
bool IsGroupHeading(const QTextTable& table, int row) {
    const QTextTableCell cell = table.cellAt(row, 0);
    if (cell.columnSpan() != table.columns())
        return false;
    // The layout keeps the spaces of a cell that does not wrap as no-break spaces.
    const QString text = cell.firstCursorPosition().block().text().replace(QChar::Nbsp, u' ').trimmed();
    return text == kNotRankedTitle || text == kNotStartedTitle;
}

// The layout keeps a table's head rows with its first row, but knows nothing of the group headings further down.
// One that ends a page without a rider of its group below it goes to the next page: the page ends after the row
// above it (a page break inside a cell; one before the heading's own text would break again on the new page).
// Each move can only push later rows down, so the headings are settled in order. A heading right under the
// table's head rows stays: a page break there would take the head rows apart.
void KeepGroupHeadingsWithTheirRows(QTextDocument& document, qreal pageHeight) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const auto pageOf = [&](const QTextTable& table, int row) {
        const QTextBlock block = table.cellAt(row, 0).firstCursorPosition().block();
        return static_cast<int>(layout->blockBoundingRect(block).top() / pageHeight);
    };
    // The tables stand in the frames of their sections.
    std::vector<QTextFrame*> frames = {document.rootFrame()};
    while (!frames.empty()) {
        QTextFrame* frame = frames.back();
        frames.pop_back();
        const QList<QTextFrame*> children = frame->childFrames();
        frames.insert(frames.end(), children.rbegin(), children.rend());
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        const int firstBodyRow = table->format().headerRowCount();
        for (int row = firstBodyRow + 1; row + 1 < table->rows(); ++row) {
            if (!IsGroupHeading(*table, row) || pageOf(*table, row) == pageOf(*table, row + 1))
                continue;
            // The row above ends the page: its first cell runs on to the top of the next one, without the padding
            // that would show there as a strip under the repeated column names.
            QTextTableCell above = table->cellAt(row - 1, 0);
            QTextCursor cursor = above.lastCursorPosition();
            QTextBlockFormat format = cursor.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
            cursor.setBlockFormat(format);
            QTextTableCellFormat cellFormat = above.format().toTableCellFormat();
            cellFormat.setBottomPadding(0);
            above.setFormat(cellFormat);
        }
    }
}

TResultSheet FittingThePage(TResultSheet sheet) {
    CutToPage(sheet.Title);
    CutToPage(sheet.Overall);
    for (TSheetTable& table : sheet.Classes) {
        CutToPage(table.Title);
        CutToPage(table);
    }
    return sheet;
}
// Where each page's text ends, just below the cell of its last line. A table row that does not fit is laid out on
// the next page, but its cell's background reaches back up to where the row would have stood; drawn on this page,
// it ended the page in an empty grey band.
std::vector<qreal> ContentEnds(const QTextDocument& document, qreal pageHeight, int pages) {
    // The cells' padding below their text and the rule under them, in the sheet's print style.
    constexpr qreal kBelowText = 5;
    std::vector<qreal> ends(static_cast<size_t>(pages), 0);
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        if (rect.isEmpty())
            continue;
        const int page = std::clamp(static_cast<int>(rect.top() / pageHeight), 0, pages - 1);
        const qreal pageEnd = (page + 1) * pageHeight;
        ends[static_cast<size_t>(page)] =
            std::max(ends[static_cast<size_t>(page)], std::min(rect.bottom() + kBelowText, pageEnd));
    }
    // A page without text of its own (a tall row's middle) is drawn whole.
    for (int page = 0; page < pages; ++page) {
        if (ends[static_cast<size_t>(page)] == 0)
            ends[static_cast<size_t>(page)] = (page + 1) * pageHeight;
    }
    return ends;
}
} // namespace

QByteArray ResultSheetPdf(const TResultSheet& whole, const QLocale& locale) {
    const TResultSheet sheet = FittingThePage(whole);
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
        KeepGroupHeadingsWithTheirRows(document, body.height());

        const int pages = std::max(document.pageCount(), 1);
        const std::vector<qreal> contentEnds = ContentEnds(document, body.height(), pages);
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
            context.clip.setBottom(std::min(context.clip.bottom(), contentEnds[static_cast<size_t>(page)]));
            painter.setClipRect(context.clip);
            document.documentLayout()->draw(&painter, context);
            painter.restore();
        }
    }
    buffer.close();
    return bytes;
}
