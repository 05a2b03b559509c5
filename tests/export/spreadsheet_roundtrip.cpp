// The CSV sheets as a Dutch spreadsheet reads them: kalvitor-export writes the race's sheet and the day's sheet, and
// LibreOffice (headless, its CSV import set to Dutch) opens them. No cell may become a formula or an error, our own
// values must arrive without a guard character (times as times, numbers as numbers), and text from outside that
// starts like a formula stays text.

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "ExportRun.h"
#include "files/RaceFiles.h"
#include "model/TimeList.h"

// Readable failures.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {
void Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A timed race of four riders in one class: 7 wins, 12 and 9 follow within seconds, 30 is lapped; "=Piet", "+Klaas"
// and "@Sam" are names a spreadsheet would take for a formula.
void PutTimedRace(const QString& race) {
    const std::vector<std::pair<const char*, double>> passings = {
        {"7", 100.2},   {"12", 100.9},   {"9", 101.5},  {"30", 130.0}, {"7", 199.8}, {"12", 201.1},
        {"9", 201.6},   {"30", 262.0},   {"7", 300.4},  {"12", 300.9}, {"9", 302.3}, {"VLAG", 350.0},
        {"7", 400.123}, {"12", 400.576}, {"9", 403.01}, {"30", 410.5},
    };
    constexpr TDateTime start = 46124.5;
    QStringList lines;
    TTimeList times;
    QHash<QString, int> laps;
    for (const auto& [number, seconds] : passings) {
        const QString text = QString::fromLatin1(number);
        const int lap = text == u"VLAG" ? 0 : ++laps[text];
        times.push_back({text, TDataRec{start + seconds / 86400.0, 0, static_cast<qint32>(lines.size()), lap}});
        lines << text;
    }
    ASSERT_TRUE(WritePassingFile(race, lines.join(u'\n') + u'\n').Ok());
    ASSERT_TRUE(WriteTimeNamesFile(CompanionFileName(race, kTimeNamesExtension), times).Ok());
    ASSERT_TRUE(WriteTimeFile(CompanionFileName(race, kTimeRecordsExtension), start, 1500, times).Ok());
    Put(race.chopped(4) + ".deelnemers.csv", "Nr;Naam;Club;Klasse\r\n7;=Piet;MSV;MX2\r\n12;+Klaas;-MC;MX2\r\n"
                                             "9;@Sam;MC Oss;MX2\r\n30;Jan;MSV;MX2\r\n");
}

struct TCell {
    QString Type; // office:value-type; empty for an empty cell
    QString Text;
    bool Formula = false;
};
using TRows = std::vector<std::vector<TCell>>;

// The cells of the first sheet of a flat OpenDocument spreadsheet, repeated cells written out.
TRows ReadFlatSpreadsheet(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    TRows rows;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"table-row") {
            rows.emplace_back();
        } else if (xml.name() == u"table-cell" && !rows.empty()) {
            TCell cell;
            const QXmlStreamAttributes attributes = xml.attributes();
            cell.Type = attributes.value(QStringLiteral("office:value-type")).toString();
            cell.Formula = attributes.hasAttribute(QStringLiteral("table:formula"));
            const int repeated = std::max(attributes.value(QStringLiteral("table:number-columns-repeated")).toInt(), 1);
            while (!(xml.isEndElement() && xml.name() == u"table-cell") && !xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters())
                    cell.Text += xml.text();
            }
            cell.Text = cell.Text.trimmed();
            // A row ends in one cell repeated to the sheet's last column; it says nothing.
            for (int k = 0; k < std::min(repeated, 64); ++k)
                rows.back().push_back(cell);
        }
    }
    return rows;
}

// Opens the CSV files in LibreOffice with its CSV import set to Dutch (separator ";", UTF-8, locale 1043, special
// numbers such as times recognised) and saves each as a flat OpenDocument spreadsheet beside it.
bool ConvertInLibreOffice(const QTemporaryDir& dir, const QStringList& csvFiles) {
    QProcess office;
    office.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    office.setProcessEnvironment(env);
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"),
                     QStringLiteral("--headless"),
                     QStringLiteral("--infilter=CSV:59,34,76,1,,1043,false,true"),
                     QStringLiteral("--convert-to"),
                     QStringLiteral("fods"),
                     QStringLiteral("--outdir"),
                     dir.path()};
    office.start(QStringLiteral(KALVITOR_SOFFICE), args + csvFiles);
    return office.waitForFinished(300000) && office.exitStatus() == QProcess::NormalExit && office.exitCode() == 0;
}

// What a column must arrive as: the sheet's own values as values, text from outside as text.
enum class TKind { Number, Time, TimeOrLaps, OwnText, OutsideText };

TKind KindOf(const QString& header) {
    static const QHash<QString, TKind> kinds = {
        {"Pos", TKind::Number},           {"Pos. klasse", TKind::Number},
        {"Ronden", TKind::Number},        {"In ronde", TKind::Number},
        {"Gem. snelheid", TKind::Number}, {"Totaal", TKind::Number},
        {"Start", TKind::Number},         {"Totaaltijd", TKind::Time},
        {"Snelste ronde", TKind::Time},   {"Achterstand", TKind::TimeOrLaps},
        {"Nr", TKind::OutsideText},       {"Naam", TKind::OutsideText},
        {"Club", TKind::OutsideText},     {"Klasse", TKind::OutsideText},
        {"Tabel", TKind::OutsideText},
    };
    return kinds.value(header, TKind::OwnText);
}

// Every complaint about one spreadsheet, "row:column text", empty when it is as it should be.
QStringList Complaints(const TRows& rows) {
    static const QRegularExpression lapsBehind(QStringLiteral("^[0-9]+ ronden?$"));
    QStringList complaints;
    QStringList headers;
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<TCell>& row = rows[r];
        // The day's CSV starts each table with a header row of its own, "Tabel" first.
        if (r == 0 || (!row.empty() && row.front().Text == u"Tabel")) {
            headers.clear();
            for (const TCell& cell : row)
                headers << cell.Text;
            continue;
        }
        for (size_t c = 0; c < row.size() && c < static_cast<size_t>(headers.size()); ++c) {
            const TCell& cell = row[c];
            const QString where = QStringLiteral("%1:%2 %3 [%4] ").arg(r + 1).arg(headers[c], cell.Text, cell.Type);
            if (cell.Formula || cell.Text.startsWith(u'#') || cell.Text.startsWith(QStringLiteral("Err:")))
                complaints << where + QStringLiteral("is a formula or an error");
            if (cell.Type.isEmpty())
                continue;
            switch (KindOf(headers[c])) {
            case TKind::Number:
                if (cell.Type != u"float")
                    complaints << where + QStringLiteral("is no number");
                break;
            case TKind::Time:
                if (cell.Type != u"time")
                    complaints << where + QStringLiteral("is no time");
                break;
            case TKind::TimeOrLaps:
                if (cell.Type != u"time" && !lapsBehind.match(cell.Text).hasMatch())
                    complaints << where + QStringLiteral("is no time and no laps behind");
                break;
            case TKind::OwnText:
                if (cell.Text.startsWith(u'\''))
                    complaints << where + QStringLiteral("shows the guard character");
                break;
            case TKind::OutsideText: // a start number may arrive as a number; a formula it may not be (above)
                break;
            }
        }
    }
    return complaints;
}

// All cells of the named column, in row order, the header row left out.
QStringList Column(const TRows& rows, const QString& header) {
    QStringList cells;
    if (rows.empty())
        return cells;
    qsizetype at = -1;
    for (size_t c = 0; c < rows.front().size(); ++c)
        if (rows.front()[c].Text == header)
            at = static_cast<qsizetype>(c);
    for (size_t r = 1; r < rows.size() && at >= 0; ++r)
        cells << (static_cast<qsizetype>(rows[r].size()) > at ? rows[r][static_cast<size_t>(at)].Text : QString());
    return cells;
}
} // namespace

TEST(SpreadsheetRoundTrip, TheSheetsOpenInADutchSpreadsheetAsValuesWithoutGuardsOrFormulas) {
    QTemporaryDir dir;
    const QString race = dir.filePath("manche1.txt");
    PutTimedRace(race);
    const QString training = dir.filePath("training.txt");
    PutTimedRace(training);
    Put(dir.filePath("dag.kvd"), "evenement = Voorjaarscross\ndatum = 2026-04-12\nregels = internationaal\n[MX2]\n"
                                 "training = training.txt\nmanche 1 = manche1.txt\n");

    const QString raceCsv = dir.filePath("uitslag.csv");
    const TRun sheet = RunExport({"--sheet", "csv", "--output", raceCsv, race});
    ASSERT_EQ(sheet.exitCode, 0) << sheet.err.toStdString();
    const QString dayCsv = dir.filePath("dag.csv");
    const TRun day = RunExport({"--day", dir.filePath("dag.kvd"), "--sheet", "csv", "--output", dayCsv});
    ASSERT_EQ(day.exitCode, 0) << day.err.toStdString();

    ASSERT_TRUE(ConvertInLibreOffice(dir, {raceCsv, dayCsv}));
    const TRows raceRows = ReadFlatSpreadsheet(dir.filePath("uitslag.fods"));
    const TRows dayRows = ReadFlatSpreadsheet(dir.filePath("dag.fods"));
    ASSERT_EQ(raceRows.size(), 5u);
    ASSERT_GT(dayRows.size(), 10u);
    EXPECT_EQ(Complaints(raceRows).join(u'\n'), QString());
    EXPECT_EQ(Complaints(dayRows).join(u'\n'), QString());

    // The times arrive as the sheet wrote them, the gaps without a sign, the outside names as typed after the guard.
    EXPECT_EQ(Column(raceRows, "Nr"), (QStringList{"7", "12", "9", "30"}));
    EXPECT_EQ(Column(raceRows, "Naam"), (QStringList{"'=Piet", "'+Klaas", "'@Sam", "Jan"}));
    EXPECT_EQ(Column(raceRows, "Achterstand"), (QStringList{"", "00:00.45", "00:02.89", "1 ronde"}));
    EXPECT_EQ(Column(raceRows, "Totaaltijd").front(), "06:40.12");
}
