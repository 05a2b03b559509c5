/*
 * Converts between Qt date-times and day-count doubles by Julian-day arithmetic: the whole days
 * are an offset from the epoch's Julian day, and the fraction is the milliseconds of the day over
 * a day's length.
 */
#include "model/DateTime.h"

#include <cmath>

namespace {
constexpr double kMsPerDay = 86400000.0;
// 30 December 1899 as a Julian day; a plain number, so it is valid however early it is used.
constexpr qint64 kEpochJulianDay = 2415019;
} // namespace

TDateTime DateTimeFromQDateTime(const QDateTime& moment) {
    const double days = static_cast<double>(moment.date().toJulianDay() - kEpochJulianDay);
    return days + moment.time().msecsSinceStartOfDay() / kMsPerDay;
}

std::optional<QDateTime> QDateTimeFromDateTime(TDateTime value) {
    if (!std::isfinite(value) || value < kFirstDateTimeDay || value > kLastDateTimeDay)
        return std::nullopt;
    const double whole = std::floor(value);
    qint64 ms = std::llround((value - whole) * kMsPerDay);
    qint64 days = static_cast<qint64>(whole);
    // Rounding can carry a fraction just under 1 to a whole day: 0.9999999999 gives 86400000 ms,
    // which becomes midnight of the next day.
    if (ms >= static_cast<qint64>(kMsPerDay)) {
        ms -= static_cast<qint64>(kMsPerDay);
        ++days;
    }
    return QDateTime(QDate::fromJulianDay(kEpochJulianDay + days),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}
