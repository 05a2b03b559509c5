/*
 * Turns computed day results into sheets: a title, subtitle lines and titled tables of text rows.
 * Any sheet can be written as tab-separated text, semicolon CSV or HTML. DayResultSheet,
 * PracticeSheet, StartOrderTable and RedFlagSheet each build tables from results, and
 * PublishedDaySheet puts the practice and moto 2 start order tables after the day tables. The
 * writers share no state: text and CSV end lines with CRLF, CSV rewrites a table's TimeColumns for
 * spreadsheets, and HTML uses NumberColumns to right-align columns whose filled cells all read as
 * numbers.
 */
#include "day/DaySheet.h"

#include "files/Csv.h"
#include "model/EntryList.h"

#include "timing/TimeFormat.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {
// Line end used by both the text and the CSV writer.
const QString kNewLine = QStringLiteral("\r\n");

// A missing duration gives empty text, so its cell stays empty.
QString DurationText(const std::optional<TDateTime>& duration, const QLocale& locale) {
    return duration ? FormatLapTime(*duration, locale) : QString();
}
} // namespace

// Gives the position, then the status words, then the points in brackets unless the position
// already is the count. With a points table a placed rider reads "3 (20)"; with a sum of positions
// the same rider reads "3"; a rider without a position always shows points. trimmed drops the
// leading blank left when there is neither position nor status.
QString MotoCellText(const TMotoCell& cell, bool lowestWins) {
    QStringList parts;
    if (cell.Position)
        parts << QString::number(*cell.Position);
    if (const QString status = MotoCellStatusText(cell); !status.isEmpty())
        parts << status;
    QString text = parts.join(QStringLiteral(", "));
    if (!lowestWins || !cell.Position)
        text += QStringLiteral(" (%1)").arg(cell.Points);
    return text.trimmed();
}

// A three-value table without tie-breaks reads "Punten: 25, 22, 20 (alleen geklasseerden); bij
// gelijke punten: gedeelde plaats".
QString DayRulesText(const TDayRules& rules) {
    QString points;
    if (rules.Table.Kind == TPointsTable::TKind::PositionSum) {
        points = QStringLiteral("laagste som van de posities");
    } else {
        QStringList values;
        for (int value : rules.Table.Points)
            values << QString::number(value);
        points = values.join(QStringLiteral(", "));
        points += rules.Table.FinishersScore ? QStringLiteral(" (elke gefinishte rijder)")
                                             : QStringLiteral(" (alleen geklasseerden)");
        // The minimum holds inside the list as well: "every rider who scores gets at least N points".
        if (rules.Table.AtLeast > 0)
            points += QStringLiteral(", minstens %1 per scorende rijder").arg(rules.Table.AtLeast);
    }
    QStringList tieBreaks;
    for (TTieBreak tieBreak : rules.TieBreaks)
        tieBreaks << TieBreakWord(tieBreak);
    return QStringLiteral("Punten: %1; bij gelijke punten: %2")
        .arg(points, tieBreaks.isEmpty() ? QStringLiteral("gedeelde plaats") : tieBreaks.join(QStringLiteral(", ")));
}

// Builds one table per class, in the order given. The subtitle holds a date and place line when
// either is set, then always the rules line.
TDaySheet DayResultSheet(const TDay& day, const std::vector<TDayClassResult>& classes, const QLocale& locale) {
    TDaySheet sheet;
    sheet.Title = QStringLiteral("Daguitslag") + (day.Event.isEmpty() ? QString() : QStringLiteral(" ") + day.Event);
    QStringList when;
    // The date follows the given locale's short format.
    if (day.Date.isValid())
        when << locale.toString(day.Date, QLocale::ShortFormat);
    if (!day.Place.isEmpty())
        when << day.Place;
    if (!when.isEmpty())
        sheet.Subtitle << when.join(QStringLiteral(", "));
    sheet.Subtitle << DayRulesText(day.Rules);
    for (const TDayClassResult& dayClass : classes) {
        const TClassDayResult& result = dayClass.Result;
        TDaySheetTable table;
        table.Title = result.ClassName;
        table.Columns << QStringLiteral("Pos") << QStringLiteral("Nr") << QStringLiteral("Naam");
        // A moto stopped by a red flag says so where its results stand, in every format the sheet is written in.
        for (qsizetype m = 0; m < result.MotoNames.size(); ++m) {
            // RedFlagLaps may be shorter than the list of moto names; a moto without an entry
            // counts as having run its distance.
            const int redFlagLap = m < static_cast<qsizetype>(dayClass.RedFlagLaps.size())
                                       ? dayClass.RedFlagLaps[static_cast<size_t>(m)]
                                       : 0;
            table.Columns << (redFlagLap > 0 ? result.MotoNames[m] + QStringLiteral(": ") + RedFlagTitle(redFlagLap)
                                             : result.MotoNames[m]);
        }
        table.Columns << QStringLiteral("Totaal") << QStringLiteral("Beslissing");
        // Rows follow the result's day order, one cell per moto, then the total and the tie
        // reason.
        for (const TDayRider& rider : result.Riders) {
            QStringList row{QString::number(rider.Position), rider.StartNumber, rider.Name};
            for (const TMotoCell& cell : rider.Motos)
                row << MotoCellText(cell, result.LowestWins);
            row << QString::number(rider.Total) << rider.TieReason;
            table.Rows.push_back(row);
        }
        sheet.Tables.push_back(table);
    }
    return sheet;
}

// Names are looked up by start number key among the result's riders; the last match wins, and a
// number not found gets an empty name. Start places count from 1 in list order.
TDaySheetTable StartOrderTable(const QString& title, const std::vector<QString>& startNumbers,
                               const TClassDayResult& names) {
    TDaySheetTable table{title, {QStringLiteral("Start"), QStringLiteral("Nr"), QStringLiteral("Naam")}, {}, {}};
    for (const QString& number : startNumbers) {
        QString name;
        for (const TDayRider& rider : names.Riders)
            if (TEntryList::Key(rider.StartNumber) == TEntryList::Key(number))
                name = rider.Name;
        table.Rows.push_back({QString::number(static_cast<qsizetype>(table.Rows.size()) + 1), number, name});
    }
    return table;
}

// The tables of every class's day result come first. Then, per class, come its practice tables
// titled with the class name, and its moto 2 start order when the day takes that from moto 1.
TDaySheet PublishedDaySheet(const TDay& day, const std::vector<TDayClassResult>& classes, const QLocale& locale) {
    TDaySheet sheet = DayResultSheet(day, classes, locale);
    for (const TDayClassResult& dayClass : classes) {
        const QString className = dayClass.Result.ClassName;
        if (dayClass.HasPractice) {
            TDaySheet practice = PracticeSheet(className, dayClass.Practice, locale);
            for (TDaySheetTable& table : practice.Tables) {
                table.Title = className + QStringLiteral(": ") + table.Title;
                sheet.Tables.push_back(table);
            }
        }
        if (dayClass.HasMoto2StartOrder)
            sheet.Tables.push_back(StartOrderTable(className + QStringLiteral(": Startvolgorde manche 2"),
                                                   dayClass.Moto2StartOrder, dayClass.Result));
    }
    return sheet;
}

// Builds two tables: the fastest-lap ranking, whose columns 3 and 5 hold durations for the CSV
// writer, and the moto 1 start order. The start order lists every row in the given order,
// including riders who missed practice; the ranking leaves those riders out.
TDaySheet PracticeSheet(const QString& title, const std::vector<TPracticeRow>& rows, const QLocale& locale) {
    TDaySheet sheet;
    sheet.Title = QStringLiteral("Training") + (title.isEmpty() ? QString() : QStringLiteral(" ") + title);
    TDaySheetTable ranking{QStringLiteral("Snelste ronde"),
                           {QStringLiteral("Pos"), QStringLiteral("Nr"), QStringLiteral("Naam"),
                            QStringLiteral("Snelste ronde"), QStringLiteral("In ronde"), QStringLiteral("Achterstand")},
                           {},
                           {3, 5}};
    TDaySheetTable startOrder{QStringLiteral("Startvolgorde manche 1"),
                              {QStringLiteral("Start"), QStringLiteral("Nr"), QStringLiteral("Naam")},
                              {},
                              {}};
    // The remark column appears only when some rider missed practice, so a complete practice has
    // no empty column.
    const bool anyMissed =
        std::any_of(rows.begin(), rows.end(), [](const TPracticeRow& row) { return row.MissedPractice; });
    if (anyMissed)
        startOrder.Columns << QStringLiteral("Opmerking");
    for (const TPracticeRow& row : rows) {
        QStringList start{QString::number(static_cast<qsizetype>(startOrder.Rows.size()) + 1), row.StartNumber,
                          row.Name};
        if (anyMissed)
            start << (row.MissedPractice ? QStringLiteral("geen training") : QString());
        startOrder.Rows.push_back(start);
        if (row.MissedPractice)
            continue;
        // Equal to the millisecond is no gap, whatever the fractions of a day say.
        const bool behind = row.Gap && std::llround(*row.Gap * 86400000.0) > 0;
        const QString gap = behind ? QStringLiteral("+") + DurationText(row.Gap, locale) : QString();
        // A position or lap number of 0 shows as an empty cell.
        ranking.Rows.push_back({row.Position > 0 ? QString::number(row.Position) : QString(), row.StartNumber, row.Name,
                                DurationText(row.BestLap, locale),
                                row.BestLapNo > 0 ? QString::number(row.BestLapNo) : QString(), gap});
    }
    sheet.Tables = {ranking, startOrder};
    return sheet;
}

// Riders that PlaceRiders places come first, in its order and with positions. The rest follow in
// classification order with an empty Pos.
TDaySheet RedFlagSheet(const QString& title, const TRaceClassification& race, int lap) {
    TDaySheet sheet;
    sheet.Title = RedFlagTitle(lap);
    if (!title.isEmpty())
        sheet.Subtitle << title;
    TDaySheetTable table{
        {}, {QStringLiteral("Pos"), QStringLiteral("Nr"), QStringLiteral("Naam"), QStringLiteral("Ronden")}, {}, {}};
    // The officials' decisions show beside the rider they concern; a disqualified rider follows without a position.
    const auto statusText = [&race](size_t index) {
        const TClassifiedRider& rider = race.Riders[index];
        TMotoCell cell;
        cell.Status = rider.Status;
        cell.PenaltyPlaces = rider.PenaltyPlaces;
        cell.PenaltyLaps = rider.PenaltyLaps;
        cell.PenaltyMs = rider.PenaltyMs;
        cell.PenaltyMsApplied = rider.PenaltyMsApplied;
        return MotoCellStatusText(cell);
    };
    std::vector<bool> placedRider(race.Riders.size(), false);
    // One status text per table row, in the same order, so the column can be appended once all
    // rows are known.
    std::vector<QString> status;
    // Placed with false as the second argument, where the day result passes its table's
    // FinishersScore.
    for (const TPlacedRider& placed : PlaceRiders(race, false)) {
        const size_t index = static_cast<size_t>(placed.Index);
        const TClassifiedRider& rider = race.Riders[index];
        placedRider[index] = true;
        table.Rows.push_back(
            {QString::number(placed.Position), rider.StartNumber, rider.Name, QString::number(rider.Laps)});
        status.push_back(statusText(index));
    }
    for (size_t i = 0; i < race.Riders.size(); ++i)
        if (!placedRider[i]) {
            const TClassifiedRider& rider = race.Riders[i];
            table.Rows.push_back({{}, rider.StartNumber, rider.Name, QString::number(rider.Laps)});
            status.push_back(statusText(i));
        }
    // The Status column is added only when at least one rider has a status or decision to show.
    if (std::any_of(status.begin(), status.end(), [](const QString& text) { return !text.isEmpty(); })) {
        table.Columns << QStringLiteral("Status");
        for (size_t r = 0; r < table.Rows.size(); ++r)
            table.Rows[r] << status[r];
    }
    sheet.Tables.push_back(table);
    return sheet;
}

// Writes the title and subtitle lines, then per table a blank line, its title if it has one, and
// the tab-separated header and rows; every line ends in CRLF.
QString DaySheetText(const TDaySheet& sheet) {
    QString text = sheet.Title + kNewLine;
    for (const QString& line : sheet.Subtitle)
        text += line + kNewLine;
    for (const TDaySheetTable& table : sheet.Tables) {
        text += kNewLine;
        if (!table.Title.isEmpty())
            text += table.Title + kNewLine;
        text += table.Columns.join(u'\t') + kNewLine;
        for (const QStringList& row : table.Rows)
            text += row.join(u'\t') + kNewLine;
    }
    return text;
}

namespace {
// Every CSV line starts with a label, so several tables stay apart in one file: "Tabel" before a
// header, the table's title before each of its rows.
QString CsvRow(const QString& title, const QStringList& fields) {
    QStringList row{CsvField(title)};
    for (const QString& field : fields)
        row << CsvField(field);
    return row.join(u';') + kNewLine;
}

// "+0:04.815" as "0:04,815": the decimal comma a Dutch spreadsheet reads, and no plus sign to start a formula.
QString CsvDuration(QString text) {
    if (text.startsWith(u'+'))
        text.remove(0, 1);
    // Only the last point changes: the one before the fractions of a second.
    if (const qsizetype point = text.lastIndexOf(u'.'); point >= 0)
        text[point] = u',';
    return text;
}
} // namespace

QByteArray DaySheetCsv(const TDaySheet& sheet) {
    QString text;
    for (const TDaySheetTable& table : sheet.Tables) {
        text += CsvRow(QStringLiteral("Tabel"), table.Columns);
        // The row is a copy, so the sheet keeps its text unchanged.
        for (QStringList row : table.Rows) {
            // A time column past the end of a short row is skipped.
            for (const qsizetype c : table.TimeColumns)
                if (c < row.size())
                    row[c] = CsvDuration(row[c]);
            text += CsvRow(table.Title, row);
        }
    }
    // The UTF-8 byte order mark in front lets a spreadsheet read the text as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// A column is numeric when at least one cell is filled and every filled cell is a digit followed
// by digits, colons, points or commas, with an optional leading "+". So "12", "0:04,815" and
// "+1:02.3" count, while "3 (20)" and an all-empty column do not.
std::vector<bool> NumberColumns(const TDaySheetTable& table) {
    static const QRegularExpression number(QStringLiteral("^\\+?[0-9][0-9:.,]*$"));
    std::vector<bool> numeric(static_cast<size_t>(table.Columns.size()), false);
    for (qsizetype c = 0; c < table.Columns.size(); ++c) {
        bool any = false;
        bool all = true;
        for (const QStringList& row : table.Rows) {
            const QString cell = row.value(c);
            any = any || !cell.isEmpty();
            all = all && (cell.isEmpty() || number.match(cell).hasMatch());
        }
        numeric[static_cast<size_t>(c)] = any && all;
    }
    return numeric;
}

namespace {
// A header cell with the numeric class where its column is numeric; the text is HTML-escaped.
QString Cell(const char* tag, const QString& text, bool numeric) {
    return QStringLiteral("<%1%2>%3</%1>")
        .arg(QLatin1String(tag), numeric ? QStringLiteral(" class=\"n\"") : QString(), text.toHtmlEscaped());
}

// A row's cell names its column, so that on a phone the row can stand as a card of labelled values; the first three
// (place, number, name) head the card.
QString DataCell(const QString& text, const QString& column, bool numeric, bool head) {
    QStringList classes;
    if (numeric)
        classes << QStringLiteral("n");
    if (head)
        classes << QStringLiteral("h");
    return QStringLiteral("<td data-label=\"%1\"%2>%3</td>")
        .arg(column.toHtmlEscaped(),
             classes.isEmpty() ? QString() : QStringLiteral(" class=\"%1\"").arg(classes.join(u' ')),
             text.toHtmlEscaped());
}

// On a phone each row is a card: nothing wider than the screen, nothing to scroll sideways.
const char* const kDayPhoneStyle =
    "@media screen and (max-width:600px){body{margin:8px;font-size:14px}"
    "h1,h2,p{overflow-wrap:anywhere}.wide{overflow-x:visible}table,tbody{display:block}"
    "thead{display:none}tr{display:flex;flex-wrap:wrap;align-items:baseline;"
    "gap:2px 14px;border:1px solid #bbb;border-radius:6px;margin:0 0 8px 0;"
    "padding:6px 10px}td{display:block;border-bottom:0;padding:0;white-space:normal;"
    "overflow-wrap:anywhere;text-align:left;min-width:0}th,td.n{text-align:left;white-space:normal}"
    "td.h{font-weight:bold;font-size:1.1em}td:empty{display:none}"
    "td::before{content:attr(data-label) \" \";color:#666;font-size:.9em;"
    "font-weight:normal}td.h::before{content:none}}\n";
} // namespace

// The page's general styles and the phone's card layout go into two separate style elements.
// Header and data cells use the same NumberColumns result, so a column aligns the same way in
// both.
QByteArray DaySheetHtml(const TDaySheet& sheet) {
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"nl\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    html += QStringLiteral("<title>%1</title>\n").arg(sheet.Title.toHtmlEscaped());
    html += QStringLiteral("<style>\nbody{font-family:sans-serif;margin:1em}\ntable{border-collapse:collapse;"
                           "margin-bottom:1.5em}\nth,td{border-bottom:1px solid #bbb;padding:.2em .6em;text-align:left}"
                           "\nth{background:#eee}\nth.n,td.n{text-align:right}\n.wide{overflow-x:auto}\n@media "
                           "screen{th,td{white-space:nowrap}}\n"
                           "@media print{body{margin:0}h2{page-break-before:auto}}\n");
    // The phone's rules in a style sheet of their own: the PDF's text document reads the first only.
    html += QStringLiteral("</style>\n<style>\n") + QString::fromLatin1(kDayPhoneStyle);
    html += QStringLiteral("</style>\n</head>\n<body>\n");
    html += QStringLiteral("<h1>%1</h1>\n").arg(sheet.Title.toHtmlEscaped());
    for (const QString& line : sheet.Subtitle)
        html += QStringLiteral("<p>%1</p>\n").arg(line.toHtmlEscaped());
    for (const TDaySheetTable& table : sheet.Tables) {
        if (!table.Title.isEmpty())
            html += QStringLiteral("<h2>%1</h2>\n").arg(table.Title.toHtmlEscaped());
        const std::vector<bool> numeric = NumberColumns(table);
        // On a narrow screen a wide table scrolls by itself instead of widening the page.
        html += QStringLiteral("<div class=\"wide\">\n<table>\n<thead><tr>");
        for (qsizetype c = 0; c < table.Columns.size(); ++c)
            html += Cell("th", table.Columns[c], numeric[static_cast<size_t>(c)]);
        html += QStringLiteral("</tr></thead>\n<tbody>\n");
        for (const QStringList& row : table.Rows) {
            html += QStringLiteral("<tr>");
            // A row may be longer than the header: its extra cells get an empty label and are
            // never numeric, and that check also keeps the index inside `numeric`.
            for (qsizetype c = 0; c < row.size(); ++c)
                html += DataCell(row[c], table.Columns.value(c),
                                 c < table.Columns.size() && numeric[static_cast<size_t>(c)], c < 3);
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</tbody>\n</table>\n</div>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    return html.toUtf8();
}
