#include "publish/ResultSheet.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

#include "chart/KalvitorAlg.h"
#include "chart/Results.h"
#include "files/Csv.h"
#include "model/EntryList.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "timing/TimeFormat.h"
#include "timing/Timing.h"

namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr double kMaxDuration = 2958466.0; // the last day the date-time values can name

// Milliseconds of a duration that can be shown: finite, not negative, inside the date range.
std::optional<qint64> DurationMs(TDateTime duration) {
    if (!std::isfinite(duration) || duration < 0 || duration > kMaxDuration)
        return std::nullopt;
    return std::llround(duration * kMsPerDay);
}

std::optional<TDateTime> Showable(std::optional<TDateTime> duration) {
    if (!duration || !DurationMs(*duration))
        return std::nullopt;
    return duration;
}

QString Padded(qint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// ---- Building ----

struct TRider {
    QString Text; // the start number in the rider's highest lap cell
    int Laps = 0;
    int Row = 0; // the row of that cell: the order in which the riders completed that lap
    std::optional<TDateTime> Fastest;
    int FastestLapNo = 0;
    int Position = 0;
};

// Every rider on the chart's lap columns, in order of first appearance, with laps and fastest lap.
class TRiderTable {
public:
    std::vector<TRider> Riders;

    TRider* Find(const QString& startNumber) {
        const auto it = index_.constFind(FoldStartNumber(startNumber));
        return it == index_.cend() ? nullptr : &Riders[static_cast<size_t>(*it)];
    }

    // Every chart cell comes here: its exact text is looked up first, so only a text not seen before is folded.
    TRider& Get(const QString& startNumber) {
        if (const auto seen = byText_.constFind(startNumber); seen != byText_.cend())
            return Riders[static_cast<size_t>(*seen)];
        const QString key = FoldStartNumber(startNumber);
        auto it = index_.constFind(key);
        if (it == index_.cend()) {
            it = index_.insert(key, static_cast<qsizetype>(Riders.size()));
            Riders.emplace_back();
            Riders.back().Text = startNumber;
        }
        byText_.insert(startNumber, *it);
        return Riders[static_cast<size_t>(*it)];
    }

private:
    QHash<QString, qsizetype> index_;  // folded start number
    QHash<QString, qsizetype> byText_; // as typed
};

int LastLapColumn(const TStringGrid& grid, int resultCol) {
    return resultCol > 0 ? resultCol - 1 : grid.ColCount() - 1;
}

TRiderTable ReadRiders(const TStringGrid& grid, int lastLap, const TTimeList& list, const TTimeListIndex& index,
                       TDateTime raceStart, bool timed) {
    TRiderTable table;
    for (int c = 1; c <= lastLap; ++c) {
        for (int r = 1; r < grid.RowCount(); ++r) {
            const QString& s = grid.Cell(c, r);
            if (s.isEmpty())
                break;
            TRider& rider = table.Get(s);
            if (c > rider.Laps) {
                rider.Text = s;
                rider.Laps = c;
                rider.Row = r;
            }
            if (!timed)
                continue;
            // A lap of no time, or a negative one from a clock set back, is no fastest lap.
            const auto x = Showable(RiderLapTime(list, index, s, c, raceStart));
            if (x && *x > 0 && (!rider.Fastest || *x < *rider.Fastest)) {
                rider.Fastest = x;
                rider.FastestLapNo = c;
            }
        }
    }
    return table;
}

TSheetRow RowOf(const TRider& rider, const TEntryList& entries, const TTimeList& list, const TTimeListIndex& index,
                TDateTime raceStart, bool timed) {
    TSheetRow row;
    row.Position = rider.Position;
    row.StartNumber = rider.Text;
    row.Laps = rider.Laps;
    if (const TEntry* entry = entries.Find(rider.Text)) {
        row.OnEntryList = true;
        row.Name = entry->Name;
        row.Club = entry->Club;
        row.Class = entry->Class;
    }
    if (timed) {
        row.TotalTime = Showable(RiderRaceTime(list, index, rider.Text, raceStart));
        row.FastestLap = rider.Fastest;
        row.FastestLapNo = rider.FastestLapNo;
    }
    return row;
}

// Gaps to the first ranked rider of the table; riders without a result have none.
void SetGaps(TSheetTable& table) {
    for (TSheetRow& row : table.Ranked) {
        row.LapsBehind = 0;
        row.TimeBehind.reset();
    }
    if (table.Ranked.empty())
        return;
    const TSheetRow& winner = table.Ranked.front();
    for (size_t k = 1; k < table.Ranked.size(); ++k) {
        TSheetRow& row = table.Ranked[k];
        if (row.Laps < winner.Laps)
            row.LapsBehind = winner.Laps - row.Laps;
        else if (row.TotalTime && winner.TotalTime && *row.TotalTime >= *winner.TotalTime)
            row.TimeBehind = *row.TotalTime - *winner.TotalTime;
    }
}

QString ClassKey(const QString& name) {
    return name.toCaseFolded();
}

// One table per class in the order the entry list names them, riders in no class last.
std::vector<TSheetTable> ClassTables(const TSheetTable& overall, const TEntryList& entries) {
    std::vector<TSheetTable> tables;
    QHash<QString, size_t> byClass;
    for (const TEntry& e : entries.Entries())
        if (!e.Class.isEmpty() && !byClass.contains(ClassKey(e.Class))) {
            byClass.insert(ClassKey(e.Class), tables.size());
            tables.push_back(TSheetTable{e.Class, {}, {}});
        }
    TSheetTable noClass{kNoClassTitle, {}, {}};
    auto tableOf = [&](const TSheetRow& row) -> TSheetTable& {
        const auto it = byClass.constFind(ClassKey(row.Class));
        return row.Class.isEmpty() || it == byClass.cend() ? noClass : tables[*it];
    };
    for (const TSheetRow& row : overall.Ranked) {
        TSheetTable& table = tableOf(row);
        table.Ranked.push_back(row);
        table.Ranked.back().ClassPosition = static_cast<int>(table.Ranked.size());
    }
    for (const TSheetRow& row : overall.NotRanked)
        tableOf(row).NotRanked.push_back(row);
    tables.push_back(std::move(noClass));
    std::erase_if(tables, [](const TSheetTable& t) { return t.RiderCount() == 0; });
    for (TSheetTable& table : tables)
        SetGaps(table);
    return tables;
}

// The moment of the last rider passing on the time list; flag records do not count.
std::optional<TDateTime> LastPassing(const TTimeList& list) {
    std::optional<TDateTime> last;
    for (const TTimeEntry& entry : list)
        if (entry.Record && std::isfinite(entry.Record->PassTime) && entry.Record->PassTime > 0 &&
            !IsFlagLine(entry.Text) && (!last || entry.Record->PassTime > *last))
            last = entry.Record->PassTime;
    return last;
}

QString SubtitleOf(const TTimeList& list, const QDate& date, bool hasTimes, qint32 circuitLength,
                   const QLocale& locale) {
    QStringList parts;
    const std::optional<TDateTime> last = LastPassing(list);
    const std::optional<QDateTime> lastMoment = last ? QDateTimeFromDateTime(*last) : std::nullopt;
    const QDate day = lastMoment ? lastMoment->date() : date;
    if (day.isValid())
        parts << locale.toString(day, QLocale::ShortFormat);
    if (last)
        parts << QStringLiteral("laatste doorkomst ") + FormatTimeOfDay(*last, locale);
    if (hasTimes)
        parts << QStringLiteral("circuit %1\u00A0m").arg(circuitLength);
    return parts.join(QStringLiteral(", "));
}

// ---- Cell texts ----

enum class TStyle { Html, Csv };

struct TFormat {
    TStyle Style;
    QLocale Locale;
    QChar Fraction; // before the milliseconds
};

QString LapsBehindText(int laps) {
    return laps == 1 ? QStringLiteral("+1 ronde") : QStringLiteral("+%1 ronden").arg(laps);
}

QString SpeedOf(const TSheetRow& row, qint32 circuitLength, const TFormat& format) {
    if (!row.TotalTime)
        return {};
    const auto ms = DurationMs(*row.TotalTime);
    const QString value =
        SpeedValueText(static_cast<qint64>(row.Laps) * circuitLength, static_cast<double>(*ms) / 1000.0, format.Locale);
    if (value.isEmpty() || format.Style == TStyle::Csv)
        return value;
    return value + QStringLiteral(" km/u");
}

QString DurationOf(const std::optional<TDateTime>& duration, const TFormat& format) {
    return duration ? SheetDurationText(*duration, format.Locale, format.Fraction) : QString();
}

QString BehindOf(const TSheetRow& row, const TFormat& format) {
    if (row.LapsBehind > 0)
        return LapsBehindText(row.LapsBehind);
    if (!row.TimeBehind)
        return {};
    // In a spreadsheet a leading "+" would start a formula; there the gap is a plain duration.
    const QString gap = DurationOf(row.TimeBehind, format);
    return format.Style == TStyle::Html ? u'+' + gap : gap;
}

QString Number(int value) {
    return value > 0 ? QString::number(value) : QString();
}

// The cells of the time columns, in their order.
QStringList TimeCells(const TSheetRow& row, qint32 circuitLength, const TFormat& format) {
    return {DurationOf(row.TotalTime, format), BehindOf(row, format), DurationOf(row.FastestLap, format),
            row.FastestLap ? QString::number(row.FastestLapNo) : QString(), SpeedOf(row, circuitLength, format)};
}

// ---- HTML ----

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

const char* const kPhoneStyle = R"(@media screen and (max-width: 600px) {
  body { font-size: 13px; padding: 8px; }
  th, td { padding: 3px 5px; }
  thead th { white-space: normal; }
  td.t { min-width: 6em; }
}
)";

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
    return QStringLiteral("@page { size: A4%1; margin: 12mm; }\n")
        .arg(landscape ? QStringLiteral(" landscape") : QString());
}

struct THtmlColumn {
    QString Header;
    bool Numeric;
};

class THtmlWriter {
public:
    THtmlWriter(const TResultSheet& sheet, const QLocale& locale, TSheetHtmlReader reader)
        : sheet_(sheet), format_{TStyle::Html, locale, u'.'}, reader_(reader) {}

    QString Write() {
        out_ += QStringLiteral("<!DOCTYPE html>\n<html lang=\"nl\">\n<head>\n<meta charset=\"utf-8\"/>\n");
        out_ += QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n");
        out_ += QStringLiteral("<title>") + Escaped(sheet_.Title) + QStringLiteral("</title>\n<style>");
        out_ += QString::fromLatin1(kBaseStyle);
        // Qt's text engine knows no media features and would apply the phone rules to the PDF.
        if (reader_ == TSheetHtmlReader::Browser)
            out_ += QString::fromLatin1(kPhoneStyle);
        out_ += PageStyle(sheet_.HasTimes) + QString::fromLatin1(kPrintStyle);
        out_ += QStringLiteral("</style>\n</head>\n<body>\n<h1>") + Escaped(sheet_.Title) + QStringLiteral("</h1>\n");
        if (!sheet_.Subtitle.isEmpty())
            out_ += QStringLiteral("<p class=\"sub\">") + Escaped(sheet_.Subtitle) + QStringLiteral("</p>\n");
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
        if (titleRow)
            out_ += QStringLiteral("<tr class=\"title\"><th colspan=\"%1\">").arg(columns.size()) +
                    Escaped(table.Title) + QStringLiteral("</th></tr>");
        out_ += QStringLiteral("<tr>");
        for (const THtmlColumn& column : columns)
            out_ += (column.Numeric ? QStringLiteral("<th class=\"n\">") : QStringLiteral("<th>")) +
                    Escaped(column.Header) + QStringLiteral("</th>");
        out_ += QStringLiteral("</tr></thead>\n<tbody>\n");
        for (const TSheetRow& row : table.Ranked)
            Row(row, byClass);
        out_ += QStringLiteral("</tbody>\n");
        if (!table.NotRanked.empty()) {
            out_ += QStringLiteral("<tbody>\n<tr class=\"group\"><th colspan=\"%1\">").arg(columns.size()) +
                    Escaped(kNotRankedTitle) + QStringLiteral("</th></tr>\n");
            for (const TSheetRow& row : table.NotRanked)
                Row(row, byClass);
            out_ += QStringLiteral("</tbody>\n");
        }
        out_ += QStringLiteral("</table>\n</div>\n</section>\n");
    }

    void Cell(const QString& text, const char* cssClass = nullptr) {
        out_ += cssClass ? QStringLiteral("<td class=\"%1\">").arg(QLatin1String(cssClass)) : QStringLiteral("<td>");
        out_ += Escaped(text) + QStringLiteral("</td>");
    }

    void Row(const TSheetRow& row, bool byClass) {
        out_ += QStringLiteral("<tr class=\"rider\">");
        Cell(Number(byClass ? row.ClassPosition : row.Position), "n");
        if (byClass)
            Cell(Number(row.Position), "n");
        Cell(row.StartNumber);
        Cell(row.Name, "t");
        Cell(row.Club, "t");
        if (!byClass)
            Cell(row.Class);
        Cell(QString::number(row.Laps), "n");
        if (sheet_.HasTimes) {
            const QStringList times = TimeCells(row, sheet_.CircuitLength, format_);
            const bool best = row.FastestLap && sheet_.FastestLap && *row.FastestLap == *sheet_.FastestLap;
            for (qsizetype k = 0; k < times.size(); ++k)
                Cell(times[k], best && (k == 2 || k == 3) ? "n best" : "n");
        }
        out_ += QStringLiteral("</tr>\n");
    }

    const TResultSheet& sheet_;
    TFormat format_;
    TSheetHtmlReader reader_;
    QString out_;
};

} // namespace

QString ChartCellEntryText(const TStringGrid& grid, int col, int row, const TEntryList& entries) {
    if (col < 1 || row < 1 || col >= grid.ColCount() || row >= grid.RowCount())
        return {};
    const int resultCol = FindColumn(grid, kResultHeader);
    // The result column holds start numbers as the lap columns do; the columns after it do not.
    if (col > (resultCol > 0 ? resultCol : LastLapColumn(grid, resultCol)))
        return {};
    const TEntry* entry = entries.Find(grid.Cell(col, row));
    if (!entry)
        return {};
    QStringList lines{entry->Name};
    if (!entry->Club.isEmpty())
        lines << QStringLiteral("Club: ") + entry->Club;
    if (!entry->Class.isEmpty())
        lines << QStringLiteral("Klasse: ") + entry->Class;
    return lines.join(u'\n');
}

QStringList ResultSheetColumns(bool hasTimes) {
    QStringList columns = {QStringLiteral("Pos"),  QStringLiteral("Nr"),     QStringLiteral("Naam"),
                           QStringLiteral("Club"), QStringLiteral("Klasse"), QStringLiteral("Ronden")};
    if (hasTimes)
        columns << QStringLiteral("Totaaltijd") << QStringLiteral("Achterstand") << QStringLiteral("Snelste ronde")
                << QStringLiteral("In ronde") << QStringLiteral("Gem. snelheid");
    return columns;
}

QString SheetDurationText(TDateTime duration, const QLocale& locale, QChar fraction) {
    const auto ms = DurationMs(duration);
    if (!ms)
        return {};
    const qint64 hours = *ms / 3600000;
    const QString separator = TimeSeparator(locale);
    const QString seconds = Padded(*ms / 1000 % 60, 2) + fraction + Padded(*ms % 1000, 3);
    if (hours == 0)
        return QString::number(*ms / 60000 % 60) + separator + seconds;
    return QString::number(hours) + separator + Padded(*ms / 60000 % 60, 2) + separator + seconds;
}

TResultSheet MakeResultSheet(const TStringGrid& grid, const TTimeList& timeList, TDateTime raceStart,
                             qint32 circuitLength, const TEntryList& entries, const QString& raceFileName,
                             const QDate& date, const QLocale& locale) {
    const int resultCol = FindColumn(grid, kResultHeader);
    const bool timed = !timeList.empty();
    const TTimeListIndex index = timed ? TTimeListIndex(timeList) : TTimeListIndex();
    TRiderTable riders = ReadRiders(grid, LastLapColumn(grid, resultCol), timeList, index, raceStart, timed);

    TResultSheet sheet;
    sheet.CircuitLength = circuitLength;
    if (resultCol > 0) {
        for (int r = 1; r < grid.RowCount(); ++r) {
            const QString& s = grid.Cell(resultCol, r);
            if (s.isEmpty())
                break;
            TRider* rider = riders.Find(s);
            if (!rider || rider->Position > 0)
                continue; // not a rider of the lap columns: a chart that was edited by hand
            rider->Position = r;
            sheet.Overall.Ranked.push_back(RowOf(*rider, entries, timeList, index, raceStart, timed));
        }
    }
    std::vector<const TRider*> rest;
    for (const TRider& rider : riders.Riders)
        if (rider.Position == 0)
            rest.push_back(&rider);
    std::stable_sort(rest.begin(), rest.end(), [](const TRider* a, const TRider* b) {
        return a->Laps != b->Laps ? a->Laps > b->Laps : a->Row < b->Row;
    });
    for (const TRider* rider : rest)
        sheet.Overall.NotRanked.push_back(RowOf(*rider, entries, timeList, index, raceStart, timed));

    for (const auto* rows : {&sheet.Overall.Ranked, &sheet.Overall.NotRanked})
        for (const TSheetRow& row : *rows) {
            sheet.HasTimes = sheet.HasTimes || row.TotalTime || row.FastestLap;
            if (row.FastestLap && (!sheet.FastestLap || *row.FastestLap < *sheet.FastestLap))
                sheet.FastestLap = row.FastestLap;
        }
    SetGaps(sheet.Overall);
    sheet.ByClass = entries.HasClasses();
    if (sheet.ByClass)
        sheet.Classes = ClassTables(sheet.Overall, entries);

    const QString name = QFileInfo(raceFileName).completeBaseName();
    sheet.Title = name.isEmpty() ? QStringLiteral("Uitslag") : QStringLiteral("Uitslag ") + name;
    sheet.Subtitle = SubtitleOf(timeList, date, sheet.HasTimes, circuitLength, locale);
    return sheet;
}

QByteArray ResultSheetHtml(const TResultSheet& sheet, const QLocale& locale, TSheetHtmlReader reader) {
    return THtmlWriter(sheet, locale, reader).Write().toUtf8();
}

QByteArray ResultSheetCsv(const TResultSheet& sheet) {
    // Dutch spreadsheets read a decimal comma; the time separator stays ":".
    const TFormat format{TStyle::Csv, QLocale(QLocale::Dutch, QLocale::Netherlands), u','};
    QString text = ResultSheetColumns(sheet.HasTimes).join(u';') + QStringLiteral("\r\n");
    for (const auto* rows : {&sheet.Overall.Ranked, &sheet.Overall.NotRanked})
        for (const TSheetRow& row : *rows) {
            QStringList cells = {Number(row.Position), CsvField(row.StartNumber), CsvField(row.Name),
                                 CsvField(row.Club),   CsvField(row.Class),       QString::number(row.Laps)};
            if (sheet.HasTimes) {
                // The times are numbers for the spreadsheet to read; the gap in laps is words, and "+2 ronden" would
                // start a formula.
                QStringList times = TimeCells(row, sheet.CircuitLength, format);
                if (row.LapsBehind > 0)
                    times[1] = CsvField(times[1]);
                cells << times;
            }
            text += cells.join(u';') + QStringLiteral("\r\n");
        }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
