#pragma once

#include "model/DateTime.h"

#include <QLocale>
#include <QString>

#include <optional>

// A duration read as a time of day: whole days dropped, rounded to the millisecond.
struct TTimeParts {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Msec = 0;
};

// Whether a duration can be shown at all: finite, not negative and not beyond the last day date-time values can name
// (31 December 9999). Negative lap times only arise from a clock set back or hostile file data, and are never shown.
// Every shown duration, on screen, on paper and on a result sheet, passes this one test.
bool IsShowableDuration(TDateTime duration);
// The whole duration in milliseconds, days included; nothing when it cannot be shown.
std::optional<qint64> DurationMs(TDateTime duration);

// Nothing for a duration that cannot be shown.
std::optional<TTimeParts> DecodeDuration(TDateTime duration);

// The separator between hours and minutes in the locale's short time format; ":" when that format has
// no single-character separator (Qt 6.4 offers no direct query).
QString TimeSeparator(const QLocale& locale);

// "n:ss.zzz": minutes of the hour without leading zero, the locale's time separator, two-digit seconds, a
// point and three-digit milliseconds; hours are not shown. Empty when the duration cannot be shown.
QString FormatLapTime(TDateTime duration, const QLocale& locale);

// The time of day of `value` (whole days dropped, rounded to the millisecond, then cut to the second) as
// "H:mm:ss" with the locale's time separator: the hour without a leading zero, so the race clock keeps one shape
// from "0:00:00" on. Empty when it cannot be shown.
QString FormatTimeOfDay(TDateTime value, const QLocale& locale);

// Average speed over `distance` metres in `duration`: "##0.##" with the locale's decimal separator and
// " km/u"; empty when the distance is 1 m or less or the duration 1 s or less.
QString SpeedText(qint64 distance, TDateTime duration, const QLocale& locale);
// How many decimals a speed shows: the readout trims trailing zeros ("##0.##"); a published sheet keeps two, so
// its speed column lines up ("58,00" under "57,95").
enum class TSpeedDecimals { Trimmed, Fixed };
// The number alone, from a duration already in seconds (whole days included), km/h with the locale's decimal
// separator; empty under the same limits.
QString SpeedValueText(qint64 distance, double seconds, const QLocale& locale,
                       TSpeedDecimals decimals = TSpeedDecimals::Trimmed);
