/*
 * Adds up a class's moto classifications into one day ranking and gives the status words of a moto
 * cell. ComputeClassDayResult builds one TDayRider per start number key, with one TMotoCell per
 * moto whose points come from MotoPoints. It then sums the cells, sorts the riders with
 * CompareRiders, and gives shared positions and tie reasons. CompareRiders orders by total first,
 * then by the rules' tie-breaks in order through TieBreakKey, where a lower key is the better
 * rider.
 */
#include "day/DayResult.h"

#include "model/EntryList.h"
#include "model/RaceStatus.h"

#include <QHash>

#include <algorithm>
#include <climits>

QString MotoCellStatusText(const TMotoCell& cell) {
    QStringList parts;
    if (const QString status = RiderStatusText(cell.Status); !status.isEmpty())
        parts << status;
    // Only the penalties go into an otherwise empty decision, so RiderDecisionText words the
    // penalties alone; the status was worded separately just above.
    TRiderDecision penalties;
    penalties.PenaltyPlaces = cell.PenaltyPlaces;
    penalties.PenaltyLaps = cell.PenaltyLaps;
    penalties.PenaltyMs = cell.PenaltyMs;
    if (const QString penalty = RiderDecisionText(penalties); !penalty.isEmpty())
        parts << penalty;
    QString text = parts.join(QStringLiteral(", "));
    // The note is added after the whole joined text, so a disqualified rider with an unapplied
    // time penalty reads "DSQ, 10 s straf (geen tijden)".
    if (cell.PenaltyMs > 0 && !cell.PenaltyMsApplied)
        text += QStringLiteral(" (geen tijden)");
    return text;
}

namespace {
// The cell for a moto without a position; `points` is what the table gives for no position in a
// moto of that many riders.
TMotoCell NotStartedCell(int points) {
    TMotoCell cell;
    cell.Status = TRiderStatus::NotStarted;
    cell.Points = points;
    return cell;
}

// A rider's value for a tie-break; lower is better.
int TieBreakKey(const TDayRider& rider, TTieBreak tieBreak, bool lowestWins) {
    switch (tieBreak) {
    case TTieBreak::LastMoto:
        // A rider without a position in the last moto sorts after every rider who has one.
        return rider.Motos.empty() || !rider.Motos.back().Position ? INT_MAX : *rider.Motos.back().Position;
    case TTieBreak::BestResult: {
        int best = INT_MAX;
        for (const TMotoCell& cell : rider.Motos)
            if (cell.Position)
                best = std::min(best, *cell.Position);
        return best;
    }
    // Negated so that more wins gives the lower key: 3 wins gives -3, which beats 1 win at -1.
    case TTieBreak::MostWins:
        return -static_cast<int>(std::count_if(rider.Motos.begin(), rider.Motos.end(), [](const TMotoCell& cell) {
            return cell.Position && *cell.Position == 1;
        }));
    case TTieBreak::FewestPointsLost: {
        // The worst moto: the fewest points, or with a sum of positions the highest count.
        int worst = lowestWins ? INT_MIN : INT_MAX;
        for (const TMotoCell& cell : rider.Motos)
            worst = lowestWins ? std::max(worst, cell.Points) : std::min(worst, cell.Points);
        return lowestWins ? worst : -worst;
    }
    }
    return 0;
}

// Negative when `a` goes before `b`, 0 when they are equal on every count; `decidedBy` tells which tie-break
// separated equal totals.
int CompareRiders(const TDayRider& a, const TDayRider& b, const TDayRules& rules, bool lowestWins,
                  std::optional<TTieBreak>* decidedBy = nullptr) {
    // Totals decide first: with a sum of positions the lower total goes first, with points the
    // higher; for 25 against 22 points this returns -1, so the 25 goes first.
    if (a.Total != b.Total)
        return (a.Total < b.Total) == lowestWins ? -1 : 1;
    // Tie-breaks are tried in the rules' order, and the first one that differs decides; with no
    // tie-breaks, or all of them equal, the riders compare as equal.
    for (TTieBreak tieBreak : rules.TieBreaks) {
        const int ka = TieBreakKey(a, tieBreak, lowestWins);
        const int kb = TieBreakKey(b, tieBreak, lowestWins);
        if (ka != kb) {
            if (decidedBy)
                *decidedBy = tieBreak;
            return ka < kb ? -1 : 1;
        }
    }
    return 0;
}
} // namespace

TClassDayResult ComputeClassDayResult(const QString& className, const std::vector<TRaceClassification>& motos,
                                      const TDayRules& rules) {
    TClassDayResult day;
    day.ClassName = className;
    day.LowestWins = rules.Table.Kind == TPointsTable::TKind::PositionSum;
    const size_t motoCount = motos.size();
    for (size_t m = 0; m < motoCount; ++m)
        day.MotoNames << QStringLiteral("Manche %1").arg(m + 1);

    // Maps a start number key to the rider's index in day.Riders, so one rider is matched across
    // motos.
    QHash<QString, size_t> index;
    for (size_t m = 0; m < motoCount; ++m) {
        const TRaceClassification& moto = motos[m];
        const int riders = static_cast<int>(moto.Riders.size());
        // Every rider of the class so far gets this moto's value for not having a position in it.
        for (TDayRider& rider : day.Riders)
            rider.Motos.push_back(NotStartedCell(MotoPoints(rules.Table, {}, riders)));
        // Positions are indexed like moto.Riders; a rider that PlaceRiders leaves out keeps no
        // position.
        std::vector<std::optional<int>> positions(moto.Riders.size());
        for (const TPlacedRider& placed : PlaceRiders(moto, rules.Table.FinishersScore))
            positions[static_cast<size_t>(placed.Index)] = placed.Position;
        for (size_t i = 0; i < moto.Riders.size(); ++i) {
            const TClassifiedRider& rider = moto.Riders[i];
            const QString key = TEntryList::Key(rider.StartNumber);
            // A rider first seen in moto m gets not-started cells for motos 0 to m, each with that
            // moto's own rider count. So after moto m every rider has m + 1 cells, and cell m is
            // filled in just below.
            if (!index.contains(key)) {
                index.insert(key, day.Riders.size());
                TDayRider added{rider.StartNumber, rider.Name, {}, 0, 0, {}};
                for (size_t earlier = 0; earlier <= m; ++earlier) {
                    const int count = static_cast<int>(motos[earlier].Riders.size());
                    added.Motos.push_back(NotStartedCell(MotoPoints(rules.Table, {}, count)));
                }
                day.Riders.push_back(added);
            }
            TDayRider& dayRider = day.Riders[index.value(key)];
            // The name comes from the first moto that gives one.
            if (dayRider.Name.isEmpty())
                dayRider.Name = rider.Name;
            // If one moto lists the same key twice, the later rider's values overwrite this cell.
            TMotoCell& cell = dayRider.Motos[m];
            cell.Position = positions[i];
            cell.Status = rider.Status;
            cell.PenaltyPlaces = rider.PenaltyPlaces;
            cell.PenaltyLaps = rider.PenaltyLaps;
            cell.Points = MotoPoints(rules.Table, positions[i], riders);
            cell.PenaltyMs = rider.PenaltyMs;
            cell.PenaltyMsApplied = rider.PenaltyMsApplied;
        }
    }
    for (TDayRider& rider : day.Riders) {
        rider.Total = 0;
        for (const TMotoCell& cell : rider.Motos)
            rider.Total += cell.Points;
    }
    // stable_sort keeps riders who are equal on every count in the order they were first seen.
    std::stable_sort(day.Riders.begin(), day.Riders.end(), [&](const TDayRider& a, const TDayRider& b) {
        return CompareRiders(a, b, rules, day.LowestWins) < 0;
    });
    for (size_t i = 0; i < day.Riders.size(); ++i) {
        TDayRider& rider = day.Riders[i];
        rider.Position = static_cast<int>(i) + 1;
        // Riders equal on every count share the position above them: 1, 2, 2, 4.
        if (i > 0 && CompareRiders(day.Riders[i - 1], rider, rules, day.LowestWins) == 0)
            rider.Position = day.Riders[i - 1].Position;
        // The reason goes to both riders of a tie: against the one above when the total equals his, else below.
        for (const size_t other : {i - 1, i + 1}) {
            // For i = 0, i - 1 wraps to the largest size_t and fails this bound check, as does i +
            // 1 past the last rider.
            if (other >= day.Riders.size() || day.Riders[other].Total != rider.Total)
                continue;
            std::optional<TTieBreak> decidedBy;
            // The two riders are compared in day order, so decidedBy names the tie-break that put
            // the upper one first; "gelijk" means none separated them.
            CompareRiders(day.Riders[std::min(i, other)], day.Riders[std::max(i, other)], rules, day.LowestWins,
                          &decidedBy);
            rider.TieReason = decidedBy ? TieBreakReason(*decidedBy) : QStringLiteral("gelijk");
            break;
        }
    }
    return day;
}
