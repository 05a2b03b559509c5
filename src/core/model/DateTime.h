#pragma once

#include <QDateTime>

#include <functional>
#include <optional>

// Date-time values as the race files keep them: days since 30 December 1899, local time, the fraction
// being the time of day.
using TDateTime = double;

// The first and the last day date-time values can name: 1 January of the year 1 and 31 December 9999.
inline constexpr double kFirstDateTimeDay = -693593.0;
inline constexpr double kLastDateTimeDay = 2958466.0;

TDateTime DateTimeFromQDateTime(const QDateTime& moment);
// Back to a wall-clock moment, rounded to the millisecond; nothing for NaN, infinities and values outside
// the years 1 to 9999.
std::optional<QDateTime> QDateTimeFromDateTime(TDateTime value);

// "The current moment". One replaceable instance, so tests can set exact moments.
class TClock {
public:
    virtual ~TClock() = default;
    virtual TDateTime Now() const = 0;
};

class TSystemClock : public TClock {
public:
    TDateTime Now() const override { return DateTimeFromQDateTime(QDateTime::currentDateTime()); }
};

class TFixedClock : public TClock {
public:
    explicit TFixedClock(TDateTime now = 0) : now_(now) {}
    TDateTime Now() const override { return now_; }
    void Set(TDateTime now) { now_ = now; }
    void Advance(TDateTime days) { now_ += days; }

private:
    TDateTime now_;
};
