/*
 * Keeps the officials' decisions per rider in a plain vector, searched one by one and matched by
 * the ASCII-folded start number, and turns a decision into the Dutch text of the sheet.
 */
#include "model/RaceStatus.h"

#include "model/PassingList.h"

#include <QStringList>

#include <algorithm>

const TRiderDecision* TRaceStatus::Find(const QString& startNumber) const {
    const QString key = FoldStartNumber(startNumber);
    const auto it = std::find_if(riders_.begin(), riders_.end(),
                                 [&](const TRiderDecision& r) { return FoldStartNumber(r.StartNumber) == key; });
    return it == riders_.end() ? nullptr : &*it;
}

void TRaceStatus::Set(TRiderDecision status) {
    // Penalties are held to 0 and their bounds first, so a negative value counts as no penalty and
    // can make the whole decision empty.
    status.PenaltyPlaces = std::clamp(status.PenaltyPlaces, 0, kMaxPenaltyPlaces);
    status.PenaltyLaps = std::clamp(status.PenaltyLaps, 0, kMaxPenaltyLaps);
    status.PenaltyMs = std::clamp(status.PenaltyMs, 0, kMaxPenaltyMs);
    const QString key = FoldStartNumber(status.StartNumber);
    const auto it = std::find_if(riders_.begin(), riders_.end(),
                                 [&](const TRiderDecision& r) { return FoldStartNumber(r.StartNumber) == key; });
    // A decision without a start number is dropped, whatever it holds.
    if (status.StartNumber.isEmpty())
        return;
    if (status.IsEmpty()) {
        if (it != riders_.end())
            riders_.erase(it);
        return;
    }
    // Replacing in place keeps the rider's first position in the list.
    if (it != riders_.end())
        *it = std::move(status);
    else
        riders_.push_back(std::move(status));
}

QString PenaltySecondsText(int ms) {
    // Whole seconds, a comma and three millisecond digits, then trailing zeros and a bare comma
    // are cut off: 2500 gives "2,500" then "2,5"; 10000 gives "10,000" then "10"; 0 gives "0".
    QString text = QString::number(ms / 1000) + u',' + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u','))
        text.chop(1);
    return text;
}

QString RiderDecisionText(const TRiderDecision& status) {
    QStringList parts;
    if (status.Disqualified)
        parts << QStringLiteral("DSQ");
    if (status.PenaltyPlaces > 0)
        parts << QStringLiteral("%1 pl. straf").arg(status.PenaltyPlaces);
    if (status.PenaltyLaps > 0)
        parts << QStringLiteral("%1 rnd. straf").arg(status.PenaltyLaps);
    if (status.PenaltyMs > 0) {
        // One decimal comma, as everywhere on the sheet; whole seconds without one.
        parts << PenaltySecondsText(status.PenaltyMs) + QStringLiteral(" s straf");
    }
    return parts.join(QStringLiteral(", "));
}
