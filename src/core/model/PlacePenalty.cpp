#include "model/PlacePenalty.h"

#include <algorithm>

std::vector<int> PlacesAfterPenalties(const std::vector<int>& penalties) {
    const int count = static_cast<int>(penalties.size());
    struct TMove {
        int Index;
        int Slot;
    };
    // Each penalised rider's aim, at most the last place; sorted by aim, equal aims in finishing order.
    std::vector<TMove> moves;
    for (int p = 0; p < count; ++p)
        if (const int penalty = penalties[static_cast<size_t>(p)]; penalty > 0)
            moves.push_back({p, std::min(p + std::min(penalty, count), count - 1)});
    std::stable_sort(moves.begin(), moves.end(), [](const TMove& a, const TMove& b) { return a.Slot < b.Slot; });
    // A place already taken sends the next rider one further; past the end they close up from the last place.
    for (size_t m = 1; m < moves.size(); ++m)
        moves[m].Slot = std::max(moves[m].Slot, moves[m - 1].Slot + 1);
    for (size_t m = moves.size(); m-- > 0;)
        moves[m].Slot = std::min(moves[m].Slot, m + 1 < moves.size() ? moves[m + 1].Slot - 1 : count - 1);
    std::vector<int> placeOf(static_cast<size_t>(count), -1);
    for (const TMove& move : moves)
        placeOf[static_cast<size_t>(move.Slot)] = move.Index;
    // The others fill the places left in their finishing order.
    size_t next = 0;
    for (int p = 0; p < count; ++p) {
        if (penalties[static_cast<size_t>(p)] > 0)
            continue;
        while (placeOf[next] >= 0)
            ++next;
        placeOf[next] = p;
    }
    return placeOf;
}
