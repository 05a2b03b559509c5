/*
 * Turns one race's lap chart into the classification of one class, then applies the officials'
 * decisions to it. ClassifyChart reads the grid into a TRaceClassification in finishing order.
 * ApplyRaceDecisions and ApplyTimePenalties change statuses, laps, penalties and order in place.
 * PlaceRiders then reads the final list into positions without changing it. Time penalties reorder
 * runs of consecutive classified riders with equal laps, so they rely on the lap order that
 * ApplyRaceDecisions restores after lap penalties.
 */
#include "day/Classification.h"

#include "chart/KalvitorAlg.h"
#include "chart/Results.h"
#include "model/EntryList.h"
#include "model/PassingList.h"
#include "model/PlacePenalty.h"
#include "model/RaceStatus.h"
#include "model/StringGrid.h"

#include <QSet>

#include <algorithm>

QString RiderStatusText(TRiderStatus status) {
    switch (status) {
    case TRiderStatus::Classified:
        return {};
    case TRiderStatus::NotClassified:
        return QStringLiteral("niet geklasseerd");
    case TRiderStatus::DidNotFinish:
        return QStringLiteral("uitgevallen");
    case TRiderStatus::NotStarted:
        return QStringLiteral("niet gestart");
    case TRiderStatus::Disqualified:
        return QStringLiteral("DSQ");
    }
    return {};
}

bool IsInDayClass(const TEntryList& entries, const QString& className, const QString& startNumber) {
    // With no class asked for, or an entry list without classes, every rider counts. Otherwise an
    // unknown start number is left out, and class names match trimmed and ignoring case.
    if (className.isEmpty() || !entries.HasClasses())
        return true;
    const TEntry* entry = entries.Find(startNumber);
    return entry && entry->Class.trimmed().compare(className.trimmed(), Qt::CaseInsensitive) == 0;
}

QString EntryName(const TEntryList& entries, const QString& startNumber) {
    const TEntry* entry = entries.Find(startNumber);
    return entry ? entry->Name : QString();
}

TRaceClassification ClassifyChart(const TStringGrid& grid, const TLineSource& lines, int finishScanStart,
                                  const TEntryList& entries, const QString& className) {
    TRaceClassification race;
    QSet<QString> seen;
    const int resultCol = FindColumn(grid, kResultHeader);
    // Columns 1 to lastLap hold one lap each: with the result in column 5, lastLap is 4. Without a
    // result column, every column after 0 is a lap.
    const int lastLap = resultCol > 0 ? resultCol - 1 : grid.ColCount() - 1;
    // Each start number is taken once, by TEntryList::Key, so the first pass that meets a rider
    // fixes his status. A rider outside the class is still marked seen, so later passes skip him
    // too.
    auto take = [&](const QString& number, int laps, TRiderStatus status) {
        if (number.isEmpty() || seen.contains(TEntryList::Key(number)))
            return;
        seen.insert(TEntryList::Key(number));
        if (IsInDayClass(entries, className, number))
            race.Riders.push_back({number, EntryName(entries, number), laps, status, 0});
    };
    // A ranked rider's laps: the highest lap column he stands in.
    auto lapsOf = [&](const QString& number) {
        // Each column is read from row 1 down to its first empty cell. A rider in columns 3 and 4
        // gets 4; one found nowhere gets 0.
        for (int c = lastLap; c >= 1; --c)
            for (int r = 1; r < grid.RowCount() && !grid.Cell(c, r).isEmpty(); ++r)
                if (TEntryList::Key(grid.Cell(c, r)) == TEntryList::Key(number))
                    return c;
        return 0;
    };
    if (resultCol > 0)
        for (int r = 1; r < grid.RowCount() && !grid.Cell(resultCol, r).isEmpty(); ++r)
            take(grid.Cell(resultCol, r), lapsOf(grid.Cell(resultCol, r)), TRiderStatus::Classified);
    // Then comes every rider not in the result, from the highest lap column down and top to bottom
    // within it, so riders with more laps come first.
    for (int c = lastLap; c >= 1; --c) {
        for (int r = 1; r < grid.RowCount() && !grid.Cell(c, r).isEmpty(); ++r) {
            const QString& number = grid.Cell(c, r);
            // A fresh copy for each rider, so every check starts at finishScanStart. A negative
            // start skips the check and makes every unranked rider DidNotFinish.
            int scan = finishScanStart;
            const bool flagged = scan >= 0 && HasFinished(number, lines, grid.RowCount(), 0, scan);
            take(number, c, flagged ? TRiderStatus::NotClassified : TRiderStatus::DidNotFinish);
        }
    }
    return race;
}

void ApplyRaceDecisions(TRaceClassification& race, const TRaceStatus& status) {
    // Set only when a classified rider lost laps; otherwise the order is kept and the function
    // ends after the loop.
    bool lapsTaken = false;
    for (TClassifiedRider& rider : race.Riders) {
        const TRiderDecision* decision = status.Find(rider.StartNumber);
        if (!decision)
            continue;
        if (decision->Disqualified) {
            rider.Status = TRiderStatus::Disqualified;
            continue;
        }
        rider.PenaltyPlaces = decision->PenaltyPlaces;
        rider.PenaltyLaps = decision->PenaltyLaps;
        if (decision->PenaltyLaps > 0) {
            // Laps never go below zero: 3 laps with a penalty of 5 leaves 0.
            rider.Laps = std::max(rider.Laps - decision->PenaltyLaps, 0);
            lapsTaken = lapsTaken || rider.Status == TRiderStatus::Classified;
        }
    }
    if (!lapsTaken)
        return;
    // Among the classified riders more laps go first, the finishing order kept within a lap count. They keep their
    // places in the list: a disqualified rider may stand between them.
    std::vector<size_t> places;
    std::vector<TClassifiedRider> classified;
    for (size_t i = 0; i < race.Riders.size(); ++i)
        if (race.Riders[i].Status == TRiderStatus::Classified) {
            places.push_back(i);
            classified.push_back(race.Riders[i]);
        }
    // The stable sort keeps the finishing order within a lap count. For example, take classified
    // A, B and C with 10 laps each, and give B a penalty of 2 laps. They become A, C, B, in the
    // same list slots.
    std::stable_sort(classified.begin(), classified.end(),
                     [](const TClassifiedRider& a, const TClassifiedRider& b) { return a.Laps > b.Laps; });
    for (size_t k = 0; k < places.size(); ++k)
        race.Riders[places[k]] = std::move(classified[k]);
}

void ApplyTimePenalties(TRaceClassification& race, const TRaceStatus& status, const TRaceTimeOf& raceTime) {
    // A disqualified rider may stand between classified ones; the classified riders keep their places in the list.
    std::vector<size_t> classified;
    for (size_t i = 0; i < race.Riders.size(); ++i)
        if (race.Riders[i].Status == TRiderStatus::Classified)
            classified.push_back(i);
    struct TTimed {
        TClassifiedRider Rider;
        std::optional<TDateTime> Time; // with the penalty
    };
    // Each run of consecutive classified riders with the same lap count is reordered on its own.
    // Riders with equal laps who are not adjacent fall into separate groups.
    for (size_t from = 0; from < classified.size();) {
        const int laps = race.Riders[classified[from]].Laps;
        size_t to = from;
        while (to < classified.size() && race.Riders[classified[to]].Laps == laps)
            ++to;
        std::vector<TTimed> group;
        bool penalised = false;
        for (size_t k = from; k < to; ++k) {
            const TClassifiedRider& rider = race.Riders[classified[k]];
            // Without a raceTime function, or without a time for this rider, the time stays empty,
            // and that keeps the whole group from being reordered.
            TTimed timed{rider, raceTime ? raceTime(rider.StartNumber) : std::nullopt};
            const TRiderDecision* decision = status.Find(rider.StartNumber);
            if (decision && decision->PenaltyMs > 0) {
                timed.Rider.PenaltyMs = decision->PenaltyMs;
                penalised = true;
                if (timed.Time)
                    *timed.Time += decision->PenaltyMs / 86400000.0;
            }
            group.push_back(std::move(timed));
        }
        const bool timed = std::all_of(group.begin(), group.end(), [](const TTimed& t) { return t.Time.has_value(); });
        // The group is reordered only when it holds a penalty and every rider in it has a time.
        if (penalised && timed)
            std::stable_sort(group.begin(), group.end(),
                             [](const TTimed& a, const TTimed& b) { return *a.Time < *b.Time; });
        for (size_t k = from; k < to; ++k) {
            TClassifiedRider& rider = group[k - from].Rider;
            rider.PenaltyMsApplied = rider.PenaltyMs > 0 && timed;
            race.Riders[classified[k]] = std::move(rider);
        }
        from = to;
    }
}

std::vector<TPlacedRider> PlaceRiders(const TRaceClassification& race, bool finishersScore) {
    std::vector<int> placed; // indices of the riders with a position, in finishing order
    std::vector<int> penalties;
    for (size_t i = 0; i < race.Riders.size(); ++i) {
        const TRiderStatus status = race.Riders[i].Status;
        if (status == TRiderStatus::Classified || (finishersScore && status == TRiderStatus::NotClassified)) {
            placed.push_back(static_cast<int>(i));
            penalties.push_back(race.Riders[i].PenaltyPlaces);
        }
    }
    std::vector<TPlacedRider> positions;
    // PlacesAfterPenalties returns, for each slot, an index into placed. With order {1, 0, 2}, the
    // second placed rider gets position 1 and the first gets position 2.
    const std::vector<int> order = PlacesAfterPenalties(penalties);
    for (size_t slot = 0; slot < order.size(); ++slot)
        positions.push_back({placed[static_cast<size_t>(order[slot])], static_cast<int>(slot) + 1});
    return positions;
}
