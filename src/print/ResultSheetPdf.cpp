#include "ResultSheetPdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextOption>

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

TResultSheet FittingThePage(TResultSheet sheet) {
    CutToPage(sheet.Title);
    CutToPage(sheet.Overall);
    for (TSheetTable& table : sheet.Classes) {
        CutToPage(table.Title);
        CutToPage(table);
    }
    return sheet;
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
