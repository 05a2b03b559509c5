/*
 * Renders a result sheet as one UTF-8 HTML page. THtmlWriter appends everything to a single string
 * in document order: the head and its styles, the title and subtitle, then either one table per
 * class or the single overall table. Each table has a column header, the ranked riders, and then a
 * headed group each for the unranked riders and the riders who did not start. Table stores the
 * column list in columns_ before any Row is written, and Row resets column_, so each Cell picks up
 * the label of its own column. The reader setting decides whether the phone styles are written and
 * where a class title goes.
 */
#include "publish/ResultSheetHtml.h"

#include "publish/ResultSheet.h"
#include "publish/SheetCells.h"

#include <vector>

namespace {

// Replaces the five characters that are special in HTML with entities, so the result can stand
// both between tags and inside a double-quoted attribute such as data-label. For example, "A&B"
// becomes "A&amp;B". A newline or any other character below 0x20 except tab, and U+FFFE and
// U+FFFF, becomes a single space.
QString Escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            // Control characters are not allowed in the document at all.
            out +=
                (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF ? QChar(u' ') : c;
        }
    }
    return out;
}

// These styles apply for every reader. The class names n (right-aligned number), t (wrapping
// text), best, group and title are the ones that Row, Group and Table write.
const char* const kBaseStyle = R"(
body { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; font-size: 15px; line-height: 1.35;
       color: #111; background: #fff; margin: 0; padding: 16px; }
h1 { font-size: 1.5em; margin: 0 0 4px 0; }
p.sub { color: #444; margin: 0 0 12px 0; }
h2 { font-size: 1.2em; margin: 22px 0 6px 0; }
div.scroll { overflow-x: auto; }
table { border-collapse: collapse; width: 100%; }
th, td { padding: 4px 8px; text-align: left; white-space: nowrap; border-bottom: 1px solid #ccc; }
thead th { background-color: #e4e4e4; border-bottom: 2px solid #888; }
td.n, th.n { text-align: right; }
td.t { white-space: normal; min-width: 8em; }
tr.rider:nth-child(even) td { background-color: #f5f5f5; }
tr.group th { background-color: #fff; border-bottom: 2px solid #888; padding-top: 14px; }
td.best { font-weight: bold; }
tr.title th { font-size: 11pt; background-color: #fff; border-bottom: 0; padding: 16px 0 4px 0; }
)";

// On a phone each rider is a card: a head line with his place, start number and name, then his club and the rest
// as labelled values that wrap as whole items, so nothing is cut and nothing lies off-screen to the right.
const char* const kPhoneStyle = R"(@media screen and (max-width: 600px) {
  body { font-size: 14px; padding: 8px; }
  h1 { font-size: 1.35em; }
  h1, h2, p.sub { overflow-wrap: anywhere; }
  table, tbody { display: block; width: auto; }
  thead { display: none; }
  tr.rider { display: flex; flex-wrap: wrap; align-items: baseline; gap: 2px 14px; border: 1px solid #bbb;
             border-radius: 6px; margin: 0 0 8px 0; padding: 6px 10px; }
  tr.rider td { display: block; order: 2; border-bottom: 0; padding: 0; white-space: normal; overflow-wrap: anywhere;
                text-align: left; min-width: 0; background-color: transparent !important; }
  tr.rider td.pos, tr.rider td.nr, tr.rider td.naam { order: 0; }
  tr.rider td.club { order: 1; }
  tr.rider td:empty { display: none; }
  tr.rider td::before { content: attr(data-label) " "; color: #666; font-size: 0.9em; }
  tr.rider td.pos, tr.rider td.nr, tr.rider td.naam { font-weight: bold; font-size: 1.1em; }
  tr.rider td.pos::after { content: "."; }
  tr.rider td.nr { border: 1px solid #888; border-radius: 4px; padding: 0 5px; }
  tr.rider td.naam { flex: 1 1 10em; }
  tr.rider td.club { flex-basis: 100%; color: #333; }
  tr.rider td.pos::before, tr.rider td.nr::before, tr.rider td.naam::before, tr.rider td.club::before { content: none; }
  tr.rider td.s { flex-basis: 100%; font-weight: bold; }
  tr.rider td.s::before { font-weight: normal; }
  tr.group { display: block; }
  tr.group th { display: block; padding: 10px 0 4px 0; white-space: normal; }
  div.scroll { overflow-x: visible; }
}
)";

// Showing thead as a table-header-group repeats the column header on every printed page, and a
// rider's row is never split across two pages.
const char* const kPrintStyle = R"(@media print {
  body { font-size: 8pt; padding: 0; }
  h1 { font-size: 14pt; }
  h2 { font-size: 11pt; page-break-after: avoid; }
  th, td { padding: 2px 4px; }
  td.t { min-width: 0; }
  div.scroll { overflow: visible; }
  thead { display: table-header-group; }
  tr { page-break-inside: avoid; }
  thead th, tr.rider td { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";

// The eleven columns of a timed sheet need the width of a landscape page.
QString PageStyle(bool landscape) {
    // For landscape this gives "@page { size: A4 landscape; margin: 12mm; }"; otherwise it is
    // plain A4.
    return QStringLiteral("@page { size: A4%1; margin: 12mm; }\n")
        .arg(landscape ? QStringLiteral(" landscape") : QString());
}

// Numeric selects the right-aligned class "n" for both the header cell and the data cells.
struct THtmlColumn {
    QString Header;
    bool Numeric;
};

class THtmlWriter {
public:
    // The decimal separator is the first character of the locale's decimal point, so the HTML
    // follows the given locale rather than the fixed comma used in the CSV.
    THtmlWriter(const TResultSheet& sheet, const QLocale& locale, TSheetHtmlReader reader)
        : sheet_(sheet), format_{TCellStyle::Html, locale, locale.decimalPoint().front()}, reader_(reader) {}

    // Builds the whole document in out_, which starts empty and is not cleared, so one writer
    // yields one document.
    QString Write() {
        out_ += QStringLiteral("<!DOCTYPE html>\n<html lang=\"nl\">\n<head>\n<meta charset=\"utf-8\"/>\n");
        out_ += QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n");
        out_ += QStringLiteral("<title>") + Escaped(sheet_.Title) + QStringLiteral("</title>\n<style>");
        out_ += QString::fromLatin1(kBaseStyle);
        // Qt's text engine knows no media features and would apply the phone rules to the PDF.
        if (reader_ == TSheetHtmlReader::Browser)
            out_ += QString::fromLatin1(kPhoneStyle);
        // The page is landscape exactly when the sheet has times.
        out_ += PageStyle(sheet_.HasTimes) + QString::fromLatin1(kPrintStyle);
        out_ += QStringLiteral("</style>\n</head>\n<body>\n<h1>") + Escaped(sheet_.Title) + QStringLiteral("</h1>\n");
        if (!sheet_.Subtitle.isEmpty())
            out_ += QStringLiteral("<p class=\"sub\">") + Escaped(sheet_.Subtitle) + QStringLiteral("</p>\n");
        // With classes, only the class tables are written. The overall place then appears in each
        // class table's "Pos. alg." column instead.
        if (sheet_.ByClass) {
            for (const TSheetTable& table : sheet_.Classes)
                Table(table, true);
        } else {
            Table(sheet_.Overall, false);
        }
        out_ += QStringLiteral("</body>\n</html>\n");
        return out_;
    }

private:
    // The order here must match the order of the Cell calls in Row, because Cell takes its label
    // by index. mid(1) drops the first shared column, whose place is taken by "Pos" (and "Pos.
    // alg."). "Nr", "Naam", "Club" and "Klasse" are text columns; every other column is numeric,
    // and "Status" always comes last.
    std::vector<THtmlColumn> Columns(bool byClass) const {
        std::vector<THtmlColumn> columns = {{QStringLiteral("Pos"), true}};
        if (byClass)
            columns.push_back({QStringLiteral("Pos. alg."), true});
        for (const QString& header : ResultSheetColumns(sheet_.HasTimes).mid(1)) {
            if (byClass && header == QStringLiteral("Klasse"))
                continue; // the table's heading names it
            const bool text = header == QStringLiteral("Nr") || header == QStringLiteral("Naam") ||
                              header == QStringLiteral("Club") || header == QStringLiteral("Klasse");
            columns.push_back({header, !text});
        }
        columns.push_back({QStringLiteral("Status"), false});
        return columns;
    }

    void Table(const TSheetTable& table, bool byClass) {
        const auto columns = Columns(byClass);
        // Qt's text engine cannot keep a heading with the table below it; a title row in the table's head goes
        // with it onto every page.
        const bool titleRow = byClass && reader_ == TSheetHtmlReader::QtText;
        out_ += QStringLiteral("<section>\n");
        if (byClass && !titleRow)
            out_ += QStringLiteral("<h2>") + Escaped(table.Title) + QStringLiteral("</h2>\n");
        // The width attribute is for Qt's text engine, which does not take a table's width from CSS.
        out_ += QStringLiteral("<div class=\"scroll\">\n<table width=\"100%\">\n<thead>");
        // The colspan equals the column count, so the class title spans the full table width.
        if (titleRow)
            out_ += QStringLiteral("<tr class=\"title\"><th colspan=\"%1\">").arg(columns.size()) +
                    Escaped(table.Title) + QStringLiteral("</th></tr>");
        out_ += QStringLiteral("<tr>");
        for (const THtmlColumn& column : columns)
            out_ += (column.Numeric ? QStringLiteral("<th class=\"n\">") : QStringLiteral("<th>")) +
                    Escaped(column.Header) + QStringLiteral("</th>");
        out_ += QStringLiteral("</tr></thead>\n<tbody>\n");
        // This must be set before any Row or Group call, because both rely on it for labels and
        // colspan.
        columns_ = columns;
        for (const TSheetRow& row : table.Ranked)
            Row(row, byClass);
        // The ranked rows close their own tbody. Each group then opens a separate tbody that
        // starts with a heading row spanning every column.
        out_ += QStringLiteral("</tbody>\n");
        Group(kNotRankedTitle, table.NotRanked, byClass);
        Group(kNotStartedTitle, table.NotStarted, byClass);
        out_ += QStringLiteral("</table>\n</div>\n</section>\n");
    }

    void Group(const QString& title, const std::vector<TSheetRow>& rows, bool byClass) {
        // An empty group writes nothing, not even its heading.
        if (rows.empty())
            return;
        out_ += QStringLiteral("<tbody>\n<tr class=\"group\"><th colspan=\"%1\">").arg(columns_.size()) +
                Escaped(title) + QStringLiteral("</th></tr>\n");
        for (const TSheetRow& row : rows)
            Row(row, byClass);
        out_ += QStringLiteral("</tbody>\n");
    }

    // Each cell names its column, so that on a phone a rider can stand as a card of labelled lines.
    void Cell(const QString& text, const char* cssClass = nullptr) {
        // A cell beyond the known columns gets an empty label instead of reading past the list.
        const QString label = column_ < columns_.size() ? Escaped(columns_[column_].Header) : QString();
        ++column_;
        // The label has already been escaped, so it is inserted as it is.
        out_ += QStringLiteral("<td data-label=\"%1\"").arg(label);
        if (cssClass)
            out_ += QStringLiteral(" class=\"%1\"").arg(QLatin1String(cssClass));
        out_ += u'>' + Escaped(text) + QStringLiteral("</td>");
    }

    void Row(const TSheetRow& row, bool byClass) {
        column_ = 0;
        out_ += QStringLiteral("<tr class=\"rider\">");
        // In a class table, the first cell is the place within the class and the second is the
        // overall place. Without classes, only the overall place is shown.
        Cell(SheetNumberText(byClass ? row.ClassPosition : row.Position), "n pos");
        if (byClass)
            Cell(SheetNumberText(row.Position), "n");
        Cell(row.StartNumber, "nr");
        Cell(row.Name, "t naam");
        Cell(row.Club, "t club");
        // The class is written only without classes, which matches Columns dropping "Klasse" from
        // class tables.
        if (!byClass)
            Cell(row.Class);
        Cell(QString::number(row.Laps), "n");
        if (sheet_.HasTimes) {
            const QStringList times = SheetTimeCells(row, sheet_.CircuitLength, format_);
            // A row is marked best when its fastest lap equals the race's fastest lap exactly. The
            // race's fastest lap is copied from a row's own value, so riders who tie on that time
            // are all marked.
            const bool best = row.FastestLap && sheet_.FastestLap && *row.FastestLap == *sheet_.FastestLap;
            for (qsizetype k = 0; k < times.size(); ++k)
                Cell(times[k], best && (k == 2 || k == 3) ? "n best" : "n");
        }
        // Status is always the last cell. Its class "s" puts it on a full bold line on a phone
        // card.
        Cell(SheetStatusText(row), "s");
        out_ += QStringLiteral("</tr>\n");
    }

    const TResultSheet& sheet_;
    TCellFormat format_;
    TSheetHtmlReader reader_;
    QString out_;
    std::vector<THtmlColumn> columns_; // of the table being written
    size_t column_ = 0;
};

} // namespace

// A new writer is used for each call, and the UTF-8 bytes match the charset declared in the
// document's head.
QByteArray ResultSheetHtml(const TResultSheet& sheet, const QLocale& locale, TSheetHtmlReader reader) {
    return THtmlWriter(sheet, locale, reader).Write().toUtf8();
}
