/*
 * Turns one result-sheet row into the texts of its cells, for both the HTML and the CSV writer,
 * which differ only by the format's style. The time cells come out of SheetTimeCells in the order
 * of the last five names ResultSheetColumns adds when the race has times. Durations are cut from
 * whole milliseconds, and the gap and speed cells get their sign or unit only in HTML.
 */
#include "publish/SheetCells.h"

#include "timing/TimeFormat.h"

#include <cmath>
#include <optional>

namespace {

// Zero-filled to `width` digits: 7 at width 3 gives "007".
QString Padded(qint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

QString LapsBehindText(int laps) {
    return laps == 1 ? QStringLiteral("+1 ronde") : QStringLiteral("+%1 ronden").arg(laps);
}

// Distance is laps times circuit length, over the total time in seconds; without a total time the
// cell stays empty.
QString SpeedOf(const TSheetRow& row, qint32 circuitLength, const TCellFormat& format) {
    if (!row.TotalTime)
        return {};
    const auto ms = SheetDurationMs(*row.TotalTime);
    const QString value = SpeedValueText(static_cast<qint64>(row.Laps) * circuitLength,
                                         static_cast<double>(*ms) / 1000.0, format.Locale, TSpeedDecimals::Fixed);
    if (value.isEmpty() || format.Style == TCellStyle::Csv)
        return value;
    return value + QStringLiteral(" km/u");
}

QString DurationOf(const std::optional<TDateTime>& duration, const TCellFormat& format) {
    return duration ? SheetDurationText(*duration, format.Locale, format.Fraction) : QString();
}

QString BehindOf(const TSheetRow& row, const TCellFormat& format) {
    // In a spreadsheet a leading "+" would start a formula; under "Achterstand" the gap needs no sign to be read as
    // one, so the CSV writes "1 ronde" and a plain duration, and needs no guard character for its own values.
    if (row.LapsBehind > 0) {
        const QString laps = LapsBehindText(row.LapsBehind);
        // mid(1) drops the sign: "+2 ronden" becomes "2 ronden".
        return format.Style == TCellStyle::Html ? laps : laps.mid(1);
    }
    if (!row.TimeBehind)
        return {};
    const QString gap = DurationOf(row.TimeBehind, format);
    return format.Style == TCellStyle::Html ? u'+' + gap : gap;
}

} // namespace

QStringList ResultSheetColumns(bool hasTimes) {
    QStringList columns = {QStringLiteral("Pos"),  QStringLiteral("Nr"),     QStringLiteral("Naam"),
                           QStringLiteral("Club"), QStringLiteral("Klasse"), QStringLiteral("Ronden")};
    if (hasTimes)
        columns << QStringLiteral("Totaaltijd") << QStringLiteral("Achterstand") << QStringLiteral("Snelste ronde")
                << QStringLiteral("In ronde") << QStringLiteral("Gem. snelheid");
    return columns;
}

QString SheetDurationText(TDateTime duration, const QLocale& locale, QChar fraction) {
    const auto ms = SheetDurationMs(duration);
    if (!ms)
        return {};
    // Hours are never folded into days. With ':' as separator, 3723456 ms gives "1:02:03.456",
    // while 83456 ms gives "1:23.456" with unpadded minutes.
    const qint64 hours = *ms / 3600000;
    const QString separator = TimeSeparator(locale);
    const QString seconds = Padded(*ms / 1000 % 60, 2) + fraction + Padded(*ms % 1000, 3);
    if (hours == 0)
        return QString::number(*ms / 60000 % 60) + separator + seconds;
    return QString::number(hours) + separator + Padded(*ms / 60000 % 60, 2) + separator + seconds;
}

QString SheetNumberText(int value) {
    // Negative values are left empty as well.
    return value > 0 ? QString::number(value) : QString();
}

QStringList SheetTimeCells(const TSheetRow& row, qint32 circuitLength, const TCellFormat& format) {
    // "In ronde" is filled only when a fastest lap exists.
    return {DurationOf(row.TotalTime, format), BehindOf(row, format), DurationOf(row.FastestLap, format),
            row.FastestLap ? QString::number(row.FastestLapNo) : QString(), SpeedOf(row, circuitLength, format)};
}

QString SheetStatusText(const TSheetRow& row) {
    // "DSQ" says it all for a disqualified rider.
    if (row.Reason == kReasonDisqualified || row.Reason.isEmpty())
        return row.Status;
    return row.Status.isEmpty() ? row.Reason : row.Reason + QStringLiteral(", ") + row.Status;
}
