#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// How a moto's position turns into points, and who scores.
struct TPointsTable {
    enum class TKind {
        Points,      // points per position from the list, the most points wins the day
        PositionSum, // the positions added up, the lowest sum wins the day
    };
    TKind Kind = TKind::Points;
    std::vector<int> Points;     // position 1 first
    int AtLeast = 0;             // the least a scoring rider gets, inside the list as well as beyond it
    bool FinishersScore = false; // false: ranked riders only; true: also those who took the flag unranked

    friend bool operator==(const TPointsTable&, const TPointsTable&) = default;
};

// The international table: 25, 22, 20, 18, 16, 15 and one less for each place down to 1 point for the 20th.
TPointsTable InternationalPoints();
// The positions added up.
TPointsTable PositionSumPoints();

// What one moto is worth for a rider with `position` (from 1), nothing when he has no position. With the sum of
// positions a moto without a position counts as `riders` + 1, so missing a moto never pays.
int MotoPoints(const TPointsTable& table, std::optional<int> position, int riders);

// What settles equal totals, tried in this order.
enum class TTieBreak {
    LastMoto,        // the better position in the class's last moto
    BestResult,      // the best single position
    MostWins,        // the most moto wins
    FewestPointsLost // the worst moto cost the least
};
using TTieBreakOrder = std::vector<TTieBreak>;

// "gelijk: laatste manche beslist" and the like.
QString TieBreakReason(TTieBreak tieBreak);

// A club's whole rule: table and tie-break order under one name.
struct TDayRules {
    TPointsTable Table;
    TTieBreakOrder TieBreaks;

    friend bool operator==(const TDayRules&, const TDayRules&) = default;
};

// "internationaal": the international table, ties settled by the last moto.
// "club": 50 down to 1 with at least 1 point for every finisher, ties by the last moto, then the best result.
// "laagste-som": the sum of positions, ties by the last moto.
std::optional<TDayRules> DayRulesPreset(const QString& name);
QStringList DayRulesPresetNames();

// The words a day file uses for a tie-break ("laatste manche", "beste uitslag", "meeste overwinningen",
// "minste puntverlies"), both ways.
QString TieBreakWord(TTieBreak tieBreak);
std::optional<TTieBreak> TieBreakFromWord(const QString& word);
