#include "publish/ResultSheet.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

#include "chart/KalvitorAlg.h"
#include "chart/Results.h"
#include "model/EntryList.h"
#include "model/PassingList.h"
#include "model/PlacePenalty.h"
#include "model/StringGrid.h"
#include "timing/TimeFormat.h"
#include "timing/Timing.h"

namespace {

std::optional<TDateTime> Showable(std::optional<TDateTime> duration) {
    if (!duration || !IsShowableDuration(*duration))
        return std::nullopt;
    return duration;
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

QString ClassKey(const QString& name) {
    return name.toCaseFolded();
}

int LastLapColumn(const TStringGrid& grid, int resultCol) {
    return resultCol > 0 ? resultCol - 1 : grid.ColCount() - 1;
}

TRiderTable ReadRiders(const TStringGrid& grid, int lastLap, const TTimeList& list, const TTimeListIndex& index,
                       TDateTime raceStart, bool timed, const TSheetJudgement& judged) {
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
            const bool doubtful =
                !judged.DoubtfulLaps.isEmpty() && judged.DoubtfulLaps.contains({FoldStartNumber(s), c});
            if (x && *x > 0 && !doubtful && (!rider.Fastest || *x < *rider.Fastest)) {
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

// One table per class in the order the entry list names them, riders in no class last.
std::vector<TSheetTable> ClassTables(const TSheetTable& overall, const TEntryList& entries) {
    std::vector<TSheetTable> tables;
    QHash<QString, size_t> byClass;
    for (const TEntry& e : entries.Entries())
        if (!e.Class.isEmpty() && !byClass.contains(ClassKey(e.Class))) {
            byClass.insert(ClassKey(e.Class), tables.size());
            tables.push_back(TSheetTable{e.Class, {}, {}, {}});
        }
    TSheetTable noClass{kNoClassTitle, {}, {}, {}};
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
    for (const TSheetRow& row : overall.NotStarted)
        tableOf(row).NotStarted.push_back(row);
    tables.push_back(std::move(noClass));
    std::erase_if(tables, [](const TSheetTable& t) { return t.RiderCount() == 0; });
    for (TSheetTable& table : tables)
        SetGaps(table);
    return tables;
}

void GiveReasons(TSheetTable& table, const TSheetJudgement& judged) {
    for (TSheetRow& row : table.NotRanked)
        row.Reason = judged.MinimumLaps && row.Laps < *judged.MinimumLaps ? kReasonTooFewLaps : kReasonRetired;
}

// Places after a penalty in laps or time: riders of more (counted) laps first, then on the same lap count by total
// time where every one of them has one, else in the order the chart gives.
void Reorder(std::vector<TSheetRow>& ranked) {
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const TSheetRow& a, const TSheetRow& b) { return a.Laps > b.Laps; });
    for (auto from = ranked.begin(); from != ranked.end();) {
        const auto to = std::find_if(from, ranked.end(), [&](const TSheetRow& r) { return r.Laps != from->Laps; });
        if (std::all_of(from, to, [](const TSheetRow& r) { return r.TotalTime.has_value(); }))
            std::stable_sort(from, to,
                             [](const TSheetRow& a, const TSheetRow& b) { return *a.TotalTime < *b.TotalTime; });
        from = to;
    }
}

// Penalties in places count within the table a rider is classified in: his class when the entry list has classes,
// else the whole field. The riders of a class keep the places of the whole field their class held, so the place in
// the class and the place overall tell the same order.
void MovePlaces(std::vector<TSheetRow>& ranked, const TRaceStatus& status, bool byClass) {
    QHash<QString, std::vector<size_t>> groups; // class -> its riders' places in `ranked`, in order
    std::vector<QString> order;
    for (size_t i = 0; i < ranked.size(); ++i) {
        const QString key = byClass ? ClassKey(ranked[i].Class) : QString();
        if (!groups.contains(key))
            order.push_back(key);
        groups[key].push_back(i);
    }
    std::vector<TSheetRow> moved(ranked.size());
    for (const QString& key : order) {
        const std::vector<size_t>& places = groups[key];
        std::vector<int> penalties;
        for (const size_t i : places) {
            const TRiderDecision* s = status.Find(ranked[i].StartNumber);
            penalties.push_back(s ? s->PenaltyPlaces : 0);
        }
        const std::vector<int> after = PlacesAfterPenalties(penalties);
        for (size_t k = 0; k < places.size(); ++k)
            moved[places[k]] = std::move(ranked[places[static_cast<size_t>(after[k])]]);
    }
    ranked = std::move(moved);
}

void ApplyStatus(TSheetTable& table, const TRaceStatus& status, bool byClass) {
    if (status.IsEmpty())
        return;
    auto statusOf = [&](const TSheetRow& row) { return status.Find(row.StartNumber); };
    for (auto* rows : {&table.Ranked, &table.NotRanked})
        for (TSheetRow& row : *rows)
            if (const TRiderDecision* s = statusOf(row))
                row.Status = RiderDecisionText(*s);
    // A disqualified rider keeps no place, and his reason is the disqualification.
    std::vector<TSheetRow> disqualified;
    for (auto* rows : {&table.Ranked, &table.NotRanked})
        std::erase_if(*rows, [&](TSheetRow& row) {
            const TRiderDecision* s = statusOf(row);
            if (!s || !s->Disqualified)
                return false;
            row.Reason = kReasonDisqualified;
            disqualified.push_back(std::move(row));
            return true;
        });
    bool reorder = false;
    for (TSheetRow& row : table.Ranked)
        if (const TRiderDecision* s = statusOf(row)) {
            if (s->PenaltyLaps > 0) {
                row.Laps = std::max(row.Laps - s->PenaltyLaps, 0);
                reorder = true;
            }
            if (s->PenaltyMs > 0 && row.TotalTime) {
                *row.TotalTime += s->PenaltyMs / 86400000.0;
                reorder = true;
            }
        }
    if (reorder)
        Reorder(table.Ranked);
    MovePlaces(table.Ranked, status, byClass);
    for (size_t k = 0; k < table.Ranked.size(); ++k)
        table.Ranked[k].Position = static_cast<int>(k + 1);
    for (TSheetRow& row : disqualified)
        row.Position = 0;
    table.NotRanked.insert(table.NotRanked.end(), std::make_move_iterator(disqualified.begin()),
                           std::make_move_iterator(disqualified.end()));
}

// Riders on the entry list who never passed the line: entries no rider of the chart is, matched as the names are.
void AddNotStarted(TSheetTable& table, const TRiderTable& riders, const TEntryList& entries) {
    QSet<const TEntry*> rode;
    for (const TRider& rider : riders.Riders)
        if (const TEntry* entry = entries.Find(rider.Text))
            rode.insert(entry);
    for (const TEntry& entry : entries.Entries()) {
        if (rode.contains(&entry))
            continue;
        TSheetRow row;
        row.StartNumber = entry.StartNumber;
        row.Name = entry.Name;
        row.Club = entry.Club;
        row.Class = entry.Class;
        row.OnEntryList = true;
        row.Reason = kNotStartedTitle;
        table.NotStarted.push_back(std::move(row));
    }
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

QString SubtitleOf(const TTimeList& list, const QDate& date, bool hasTimes, qint32 circuitLength, const QLocale& locale,
                   const QString& race, const QString& place) {
    QStringList parts;
    if (!race.isEmpty())
        parts << race;
    const std::optional<TDateTime> last = LastPassing(list);
    const std::optional<QDateTime> lastMoment = last ? QDateTimeFromDateTime(*last) : std::nullopt;
    const QDate day = lastMoment ? lastMoment->date() : date;
    if (day.isValid())
        parts << locale.toString(day, QLocale::ShortFormat);
    if (!place.isEmpty())
        parts << place;
    if (last)
        parts << QStringLiteral("laatste doorkomst ") + FormatTimeOfDay(*last, locale);
    if (hasTimes)
        parts << QStringLiteral("circuit %1\u00A0m").arg(circuitLength);
    return parts.join(QStringLiteral(", "));
}

} // namespace

std::optional<qint64> SheetDurationMs(TDateTime duration) {
    if (!IsShowableDuration(duration))
        return std::nullopt;
    return std::llround(duration * 86400000.0);
}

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

TResultSheet MakeResultSheet(const TStringGrid& grid, const TTimeList& timeList, TDateTime raceStart,
                             qint32 circuitLength, const TEntryList& entries, const QString& raceFileName,
                             const QDate& date, const QLocale& locale, const TSheetJudgement& judged,
                             const TSheetHeading& heading) {
    const int resultCol = FindColumn(grid, kResultHeader);
    const bool timed = !timeList.empty();
    const TTimeListIndex index = timed ? TTimeListIndex(timeList) : TTimeListIndex();
    TRiderTable riders = ReadRiders(grid, LastLapColumn(grid, resultCol), timeList, index, raceStart, timed, judged);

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

    GiveReasons(sheet.Overall, judged);
    ApplyStatus(sheet.Overall, judged.Status, entries.HasClasses());
    AddNotStarted(sheet.Overall, riders, entries);
    for (const auto* rows : {&sheet.Overall.Ranked, &sheet.Overall.NotRanked})
        for (const TSheetRow& row : *rows) {
            sheet.HasTimes = sheet.HasTimes || row.TotalTime || row.FastestLap;
            if (row.FastestLap && (!sheet.FastestLap || *row.FastestLap < *sheet.FastestLap))
                sheet.FastestLap = row.FastestLap;
        }
    SetGaps(sheet.Overall);
    sheet.ByClass = entries.HasClasses();
    if (sheet.ByClass) {
        sheet.Classes = ClassTables(sheet.Overall, entries);
        // The flat table and the CSV show the place in the class too.
        QHash<QString, int> classPlaces;
        for (const TSheetTable& table : sheet.Classes)
            for (const TSheetRow& row : table.Ranked)
                classPlaces.insert(FoldStartNumber(row.StartNumber), row.ClassPosition);
        for (TSheetRow& row : sheet.Overall.Ranked)
            row.ClassPosition = classPlaces.value(FoldStartNumber(row.StartNumber));
    }

    const QString name = QFileInfo(raceFileName).completeBaseName();
    const QString raceTitle = name.isEmpty() ? QStringLiteral("Uitslag") : QStringLiteral("Uitslag ") + name;
    // Under an event's name the race is still named: an event publishes a sheet for each of its races.
    const QString event = heading.Event.simplified();
    sheet.Title = event.isEmpty() ? raceTitle : event;
    sheet.Subtitle = SubtitleOf(timeList, date, sheet.HasTimes, circuitLength, locale,
                                event.isEmpty() ? QString() : raceTitle, heading.Place.simplified());
    return sheet;
}
