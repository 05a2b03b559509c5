/*
 * Builds the points tables and named rule presets, turns a moto position into points, and maps
 * tie-break kinds to and from their words. MotoPoints reads any TPointsTable, whether it comes
 * from InternationalPoints, PositionSumPoints or DayRulesPreset. TieBreakFromWord inverts
 * TieBreakWord by trying each kind in turn.
 */
#include "day/Points.h"

#include <algorithm>

TPointsTable InternationalPoints() {
    TPointsTable table;
    // These five entries plus 15 down to 1 make 20 entries, so position 20 gets 1 point and
    // position 21 gets AtLeast, which is 0 here.
    table.Points = {25, 22, 20, 18, 16};
    for (int points = 15; points >= 1; --points)
        table.Points.push_back(points);
    return table;
}

TPointsTable PositionSumPoints() {
    TPointsTable table;
    table.Kind = TPointsTable::TKind::PositionSum;
    return table;
}

int MotoPoints(const TPointsTable& table, std::optional<int> position, int riders) {
    // Positions are returned unchanged and Points and AtLeast are ignored; with 12 riders a moto
    // without a position counts 13.
    if (table.Kind == TPointsTable::TKind::PositionSum)
        return position ? *position : riders + 1;
    // This check comes before AtLeast, so a rider without a position scores 0 even when AtLeast is
    // above 0.
    if (!position || *position < 1)
        return 0;
    const size_t index = static_cast<size_t>(*position - 1);
    // Beyond the list only AtLeast counts: in the club table position 60 gets 1.
    return index < table.Points.size() ? std::max(table.Points[index], table.AtLeast) : table.AtLeast;
}

QString TieBreakReason(TTieBreak tieBreak) {
    return QStringLiteral("gelijk: %1 beslist").arg(TieBreakWord(tieBreak));
}

QString TieBreakWord(TTieBreak tieBreak) {
    switch (tieBreak) {
    case TTieBreak::LastMoto:
        return QStringLiteral("laatste manche");
    case TTieBreak::BestResult:
        return QStringLiteral("beste uitslag");
    case TTieBreak::MostWins:
        return QStringLiteral("meeste overwinningen");
    case TTieBreak::FewestPointsLost:
        return QStringLiteral("minste puntverlies");
    }
    // Only reached for a value outside the enum; gives an empty word.
    return {};
}

std::optional<TTieBreak> TieBreakFromWord(const QString& word) {
    for (TTieBreak tieBreak :
         {TTieBreak::LastMoto, TTieBreak::BestResult, TTieBreak::MostWins, TTieBreak::FewestPointsLost})
        if (word.simplified().compare(TieBreakWord(tieBreak), Qt::CaseInsensitive) == 0)
            return tieBreak;
    return std::nullopt;
}

std::optional<TDayRules> DayRulesPreset(const QString& name) {
    // Unknown names give nullopt.
    const QString key = name.trimmed().toLower();
    if (key == u"internationaal")
        return TDayRules{InternationalPoints(), {TTieBreak::LastMoto}};
    if (key == u"club") {
        TPointsTable table;
        for (int points = 50; points >= 1; --points)
            table.Points.push_back(points);
        table.AtLeast = 1;
        table.FinishersScore = true;
        return TDayRules{table, {TTieBreak::LastMoto, TTieBreak::BestResult}};
    }
    if (key == u"laagste-som")
        return TDayRules{PositionSumPoints(), {TTieBreak::LastMoto}};
    return std::nullopt;
}

QStringList DayRulesPresetNames() {
    return {QStringLiteral("internationaal"), QStringLiteral("club"), QStringLiteral("laagste-som")};
}
