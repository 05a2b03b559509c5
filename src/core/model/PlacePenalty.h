#pragma once

#include <vector>

// The one rule for a penalty in places, used by the race's sheet, the day, the red-flag result and the live pages
// alike: a rider with a penalty of N places goes N places back among the riders with a position, or to the last
// place when fewer than N follow him; each rider he passes moves up one. Where two penalised riders aim at the same
// place they keep their finishing order: the better finisher takes it and the other the place after it, or at the
// end of the field the place before it.
//
// `penalties[i]` is the penalty of the rider who finished in place i + 1 (0 without one). The answer holds, for each
// place from the first, the finishing index of the rider who takes it.
std::vector<int> PlacesAfterPenalties(const std::vector<int>& penalties);
