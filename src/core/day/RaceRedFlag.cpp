/*
 * Builds one race's red-flag result sheet. The headings come from the event, the race file's name
 * and the place. It then adds a table per entry-list class cut at the lap, and a last table for
 * riders entered in no class. Each table is the first one RedFlagSheet produces, retitled with the
 * class name.
 */
#include "day/RaceRedFlag.h"

#include "day/DayRaces.h"
#include "day/Practice.h"
#include "model/EntryList.h"
#include "race/Race.h"

#include <QFileInfo>

#include <algorithm>

QStringList EntryClasses(const TEntryList& entries) {
    QStringList classes;
    for (const TEntry& entry : entries.Entries()) {
        const QString name = entry.Class.trimmed();
        // A case-insensitive contains keeps the first spelling of a class.
        if (!name.isEmpty() && !classes.contains(name, Qt::CaseInsensitive))
            classes << name;
    }
    return classes;
}

std::optional<TDaySheet> RaceRedFlagSheet(const TRace& race, int lap, const TSheetHeading& heading) {
    const std::optional<TRaceClassification> everyone = ClassifyMoto(race, {}, lap);
    // If the whole race cannot be cut at the lap, no sheet is built, not even the heading.
    if (!everyone)
        return std::nullopt;
    TDaySheet sheet;
    const QString event = heading.Event.simplified();
    // Without an event the red-flag line becomes the title, so it is not repeated as a subtitle.
    sheet.Title = event.isEmpty() ? RedFlagTitle(lap) : event;
    if (!event.isEmpty())
        sheet.Subtitle << RedFlagTitle(lap);
    QStringList where;
    // completeBaseName drops only the last suffix of the race file.
    if (const QString name = QFileInfo(race.FileName()).completeBaseName(); !name.isEmpty())
        where << name;
    if (const QString place = heading.Place.simplified(); !place.isEmpty())
        where << place;
    if (!where.isEmpty())
        sheet.Subtitle << where.join(QStringLiteral(", "));

    const TEntryList& entries = race.Entries();
    const QStringList classes = EntryClasses(entries);
    if (classes.isEmpty()) {
        // With no classes, the whole race's tables are used as they are, without titles.
        sheet.Tables = RedFlagSheet({}, *everyone, lap).Tables;
        return sheet;
    }
    for (const QString& className : classes) {
        // The lap is on the chart, so every class can be cut at it.
        const std::optional<TRaceClassification> cut = ClassifyMoto(race, className, lap);
        // A failed class cut still yields that class's table, empty.
        TDaySheetTable table = RedFlagSheet({}, cut.value_or(TRaceClassification{}), lap).Tables.front();
        table.Title = className;
        sheet.Tables.push_back(table);
    }
    TRaceClassification unclassed;
    for (const TClassifiedRider& rider : everyone->Riders) {
        const bool inClass = std::any_of(classes.cbegin(), classes.cend(), [&](const QString& className) {
            return IsInDayClass(entries, className, rider.StartNumber);
        });
        // Only riders that belong to none of the listed classes are collected here.
        if (!inClass)
            unclassed.Riders.push_back(rider);
    }
    if (!unclassed.Riders.empty()) {
        TDaySheetTable table = RedFlagSheet({}, unclassed, lap).Tables.front();
        table.Title = QStringLiteral("Zonder klasse");
        sheet.Tables.push_back(table);
    }
    return sheet;
}
