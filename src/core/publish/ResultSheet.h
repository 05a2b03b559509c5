#pragma once

#include "model/DateTime.h"
#include "model/TimeList.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TStringGrid;
class TEntryList;

// The published result of a race: the chart's ranking with names from the entry list and times from the time list.

inline const QString kNotRankedTitle = QStringLiteral("Niet geklasseerd");
inline const QString kNoClassTitle = QStringLiteral("Zonder klasse");

struct TSheetRow {
    int Position = 0;      // place in the chart's result; 0 for a rider without a valid result
    int ClassPosition = 0; // place within the rider's class table; 0 without classes or without a result
    QString StartNumber;   // as on the chart
    QString Name;
    QString Club;
    QString Class;
    bool OnEntryList = false;
    int Laps = 0;
    std::optional<TDateTime> TotalTime; // race start to the rider's last timed passing
    std::optional<TDateTime> FastestLap;
    int FastestLapNo = 0;
    int LapsBehind = 0;                  // laps behind the table's winner
    std::optional<TDateTime> TimeBehind; // on the winner's lap, when both times are known
};

struct TSheetTable {
    QString Title; // the class; empty for the single table of a race without classes
    std::vector<TSheetRow> Ranked;
    std::vector<TSheetRow> NotRanked; // "Niet geklasseerd": most laps first, then in the order they completed it

    qsizetype RiderCount() const { return static_cast<qsizetype>(Ranked.size() + NotRanked.size()); }
};

struct TResultSheet {
    QString Title;    // "Uitslag" and the race's name
    QString Subtitle; // the date, the time of the last passing and, with times, the circuit length
    bool HasTimes = false;
    bool ByClass = false;
    qint32 CircuitLength = 0;
    std::optional<TDateTime> FastestLap; // the race's fastest lap, marked on the sheet
    TSheetTable Overall;                 // every rider; gaps to the overall winner
    std::vector<TSheetTable> Classes;    // with ByClass: one per class, gaps to the class winner
};

// Builds the sheet from a chart whose result has been computed (without an "Uitslag" column every rider is listed
// as not ranked). Lap and total times follow the cell readout: a rider's c-th time-list entry (exact text) ends
// lap c, the last one ends the race. `date` stands in for the date when no passing was timed.
TResultSheet MakeResultSheet(const TStringGrid& grid, const TTimeList& timeList, TDateTime raceStart,
                             qint32 circuitLength, const TEntryList& entries, const QString& raceFileName,
                             const QDate& date, const QLocale& locale);

// Who the start number in a chart cell is, for its tooltip: the name, club and class from the entry list, one a
// line. Empty for a fixed cell, an empty one, a column after "Uitslag" (lap counts, finish marks) or a number
// that is not on the list.
QString ChartCellEntryText(const TStringGrid& grid, int col, int row, const TEntryList& entries);

// "Pos", "Nr", "Naam", "Club", "Klasse", "Ronden", and with times "Totaaltijd", "Achterstand", "Snelste ronde",
// "In ronde", "Gem. snelheid".
QStringList ResultSheetColumns(bool hasTimes);

// A duration on the sheet: "n:ss.zzz" as everywhere in the program below an hour; from an hour on "h:mm:ss.zzz"
// with every hour counted (a long race must not lose its whole hours or days). `fraction` goes before the
// milliseconds. Empty when the duration cannot be shown.
QString SheetDurationText(TDateTime duration, const QLocale& locale, QChar fraction = u'.');

// Who reads the HTML: a browser, or Qt's text engine laying out the PDF, which gets the print rules only.
enum class TSheetHtmlReader { Browser, QtText };

// One self-contained, well-formed HTML file: readable on a phone, printed on A4 (landscape when the time columns
// are there).
QByteArray ResultSheetHtml(const TResultSheet& sheet, const QLocale& locale,
                           TSheetHtmlReader reader = TSheetHtmlReader::Browser);
// UTF-8 with BOM, `;` between fields, decimal comma, CR LF: the header row, then one row per rider in result
// order, riders without a result last with an empty "Pos".
QByteArray ResultSheetCsv(const TResultSheet& sheet);
