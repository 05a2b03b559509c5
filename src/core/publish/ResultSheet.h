#pragma once

#include "model/DateTime.h"
#include "model/RaceStatus.h"
#include "model/TimeList.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TStringGrid;
class TEntryList;

// The published result of a race: the chart's ranking with names from the entry list and times from the time list.

inline const QString kNotRankedTitle = QStringLiteral("Niet geklasseerd");
inline const QString kNoClassTitle = QStringLiteral("Zonder klasse");
inline const QString kNotStartedTitle = QStringLiteral("Niet gestart");
// Why a rider has no place.
inline const QString kReasonRetired = QStringLiteral("Uitgevallen");
inline const QString kReasonTooFewLaps = QStringLiteral("Te weinig ronden");
inline const QString kReasonDisqualified = QStringLiteral("Gediskwalificeerd");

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
    QString Status;                      // the officials' decision as shown: "DSQ", "2 pl. straf"; empty without
    QString Reason;                      // without a place: why ("Uitgevallen", "Te weinig ronden", ...)
};

struct TSheetTable {
    QString Title; // the class; empty for the single table of a race without classes
    std::vector<TSheetRow> Ranked;
    std::vector<TSheetRow> NotRanked;  // "Niet geklasseerd": most laps first, then in the order they completed it
    std::vector<TSheetRow> NotStarted; // on the entry list without a passing, in the list's order

    qsizetype RiderCount() const {
        return static_cast<qsizetype>(Ranked.size() + NotRanked.size() + NotStarted.size());
    }
};

struct TResultSheet {
    QString Title;    // the event's name, else "Uitslag" and the race's name
    QString Subtitle; // "Uitslag" and the race's name under an event's name, the date, the place, the time of the
                      // last passing and, with times, the circuit length
    bool HasTimes = false;
    bool ByClass = false;
    qint32 CircuitLength = 0;
    std::optional<TDateTime> FastestLap; // the race's fastest lap, marked on the sheet
    TSheetTable Overall;                 // every rider; gaps to the overall winner
    std::vector<TSheetTable> Classes;    // with ByClass: one per class, gaps to the class winner
};

// What the race's officials and checks add to the chart's result.
struct TSheetJudgement {
    // Laps whose time the check doubts (a number typed twice, a lap far too short), by folded start number and lap
    // number: none of them is a fastest lap.
    QSet<QPair<QString, int>> DoubtfulLaps;
    // The officials' decisions: a disqualified rider loses his place, a penalty in laps or time can move him down
    // among the riders of his lap count, one in places moves him down that many in his class (PlacesAfterPenalties).
    TRaceStatus Status;
    // Laps a rider needs for a place, to tell "Te weinig ronden" from "Uitgevallen"; nothing when not known.
    std::optional<int> MinimumLaps;
};

// What heads a published sheet beside the race itself: the event's name and where it is held. Without an event
// name the title is "Uitslag" and the race's name.
struct TSheetHeading {
    QString Event;
    QString Place;
};

// Builds the sheet from a chart whose result has been computed (without an "Uitslag" column every rider is listed
// as not ranked). Lap and total times follow the cell readout: a rider's c-th time-list entry (exact text) ends
// lap c, the last one ends the race. `date` stands in for the date when no passing was timed.
TResultSheet MakeResultSheet(const TStringGrid& grid, const TTimeList& timeList, TDateTime raceStart,
                             qint32 circuitLength, const TEntryList& entries, const QString& raceFileName,
                             const QDate& date, const QLocale& locale, const TSheetJudgement& judged = {},
                             const TSheetHeading& heading = {});

// The milliseconds of a duration the sheet can show: finite, not negative, inside the date range.
std::optional<qint64> SheetDurationMs(TDateTime duration);

// Who the start number in a chart cell is, for its tooltip: the name, club and class from the entry list, one a
// line. Empty for a fixed cell, an empty one, a column after "Uitslag" (lap counts, finish marks) or a number
// that is not on the list.
QString ChartCellEntryText(const TStringGrid& grid, int col, int row, const TEntryList& entries);
