#include "day/Classification.h"

#include "chart/KalvitorAlg.h"
#include "chart/Results.h"
#include "files/EntryList.h"
#include "model/PassingList.h"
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
    const int lastLap = resultCol > 0 ? resultCol - 1 : grid.ColCount() - 1;
    auto take = [&](const QString& number, int laps, TRiderStatus status) {
        if (number.isEmpty() || seen.contains(TEntryList::Key(number)))
            return;
        seen.insert(TEntryList::Key(number));
        if (IsInDayClass(entries, className, number))
            race.Riders.push_back({number, EntryName(entries, number), laps, status, 0});
    };
    // A ranked rider's laps: the highest lap column he stands in.
    auto lapsOf = [&](const QString& number) {
        for (int c = lastLap; c >= 1; --c)
            for (int r = 1; r < grid.RowCount() && !grid.Cell(c, r).isEmpty(); ++r)
                if (TEntryList::Key(grid.Cell(c, r)) == TEntryList::Key(number))
                    return c;
        return 0;
    };
    if (resultCol > 0)
        for (int r = 1; r < grid.RowCount() && !grid.Cell(resultCol, r).isEmpty(); ++r)
            take(grid.Cell(resultCol, r), lapsOf(grid.Cell(resultCol, r)), TRiderStatus::Classified);
    for (int c = lastLap; c >= 1; --c) {
        for (int r = 1; r < grid.RowCount() && !grid.Cell(c, r).isEmpty(); ++r) {
            const QString& number = grid.Cell(c, r);
            int scan = finishScanStart;
            const bool flagged = scan >= 0 && HasFinished(number, lines, grid.RowCount(), 0, scan);
            take(number, c, flagged ? TRiderStatus::NotClassified : TRiderStatus::DidNotFinish);
        }
    }
    return race;
}

std::vector<TPlacedRider> PlaceRiders(const TRaceClassification& race, bool finishersScore) {
    struct TKey {
        int Index;
        int Target;
        bool Penalised;
    };
    std::vector<TKey> keys;
    for (size_t i = 0; i < race.Riders.size(); ++i) {
        const TClassifiedRider& rider = race.Riders[i];
        const bool placed =
            rider.Status == TRiderStatus::Classified || (finishersScore && rider.Status == TRiderStatus::NotClassified);
        if (!placed)
            continue;
        const int penalty = std::max(0, rider.PenaltyPlaces);
        keys.push_back({static_cast<int>(i), static_cast<int>(keys.size()) + penalty, penalty > 0});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const TKey& a, const TKey& b) {
        if (a.Target != b.Target)
            return a.Target < b.Target;
        return !a.Penalised && b.Penalised;
    });
    std::vector<TPlacedRider> placed;
    for (const TKey& key : keys)
        placed.push_back({key.Index, static_cast<int>(placed.size()) + 1});
    return placed;
}
