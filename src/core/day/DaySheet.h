#pragma once

#include "day/DayFile.h"
#include "day/DayRaces.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

// The day's sheets as plain tables, so each format is a writer over the same content.
struct TDaySheetTable {
    QString Title;
    QStringList Columns;
    std::vector<QStringList> Rows;
    // Columns holding a duration ("m:ss.zzz", a gap "+m:ss.zzz"): the CSV writes them as a spreadsheet reads a time.
    std::vector<qsizetype> TimeColumns;
};

struct TDaySheet {
    QString Title;
    QStringList Subtitle; // one line each
    std::vector<TDaySheetTable> Tables;
};

// The day result, a table per class: position, number, name, each moto as position, status and points, the total
// and the reason a tie was broken. A moto classified after a red flag is headed "Manche 2: Uitslag na ronde 7 (rode
// vlag)".
TDaySheet DayResultSheet(const TDay& day, const std::vector<TDayClassResult>& classes, const QLocale& locale);
// The day as it is published, by the window and by kalvitor-export alike: the day result, then for each class with
// a practice its ranking and moto 1's start order, and moto 2's start order where the day takes it from moto 1.
TDaySheet PublishedDaySheet(const TDay& day, const std::vector<TDayClassResult>& classes, const QLocale& locale);
// A start order to print for the start marshal: start place, number and name.
TDaySheetTable StartOrderTable(const QString& title, const std::vector<QString>& startNumbers,
                               const TClassDayResult& names);
// A class's practice ranking with gaps, and the start order of moto 1 taken from it.
TDaySheet PracticeSheet(const QString& title, const std::vector<TPracticeRow>& rows, const QLocale& locale);
// The result at the end of lap `lap`, headed "Uitslag na ronde 7 (rode vlag)": the riders with a position, then
// those without one (disqualified); a column "Status" with the officials' decisions when there are any.
TDaySheet RedFlagSheet(const QString& title, const TRaceClassification& race, int lap);

// "3 (20)", "DSQ (0)", "5, 2 pl. straf (16)", "3, 1 rnd. straf (20)": a moto on the day sheet; with a sum of positions
// the points only where they are not the position itself.
QString MotoCellText(const TMotoCell& cell, bool lowestWins);
// "Punten: 25, 22, ...; bij gelijke punten: laatste manche, beste uitslag".
QString DayRulesText(const TDayRules& rules);

// Which columns hold numbers, times and gaps only: they are set to the right, so their digits line up.
std::vector<bool> NumberColumns(const TDaySheetTable& table);

// Tab-separated text, a blank line between tables, CR LF.
QString DaySheetText(const TDaySheet& sheet);
// UTF-8 with BOM, `;` between fields, CR LF; the table's title as the first field of each row. Durations with a
// decimal comma and a gap without its plus sign, as the race sheet's CSV writes them, so a Dutch spreadsheet reads
// them as times; only text from outside (names, classes, start numbers) can need the formula guard.
QByteArray DaySheetCsv(const TDaySheet& sheet);
// One self-contained HTML file.
QByteArray DaySheetHtml(const TDaySheet& sheet);
