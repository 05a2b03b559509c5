#pragma once

#include "day/DaySheet.h"
#include "publish/ResultSheet.h"

#include <QStringList>

#include <optional>

class TEntryList;
class TRace;

// The classes of an entry list in the order it first names them; a class written twice in another letter case once.
QStringList EntryClasses(const TEntryList& entries);

// One race's red-flag result to publish, each rider as the day counts a stopped moto (ClassifyMoto: the standings
// at the end of lap `lap`, each rider at his own passing of it, then the race's decisions). The event's name heads it,
// with "Uitslag na ronde 7 (rode vlag)" under it (that line heads it without an event), then the race's name and the
// place. The classes that rode the race were stopped together: with an entry list that has classes each gets its table,
// in the list's order, and riders entered in none follow in "Zonder klasse"; else one table. Nothing when the chart has
// no lap `lap`.
std::optional<TDaySheet> RaceRedFlagSheet(const TRace& race, int lap, const TSheetHeading& heading);
