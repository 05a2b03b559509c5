/*
 * Tests the timing layer: lap, clock and speed texts under a locale, the time list helpers, the
 * registration flow of TRaceTiming, and the readout that turns a result chart cell and the time
 * list into a lap time and speed. Moments and durations are both TDateTime day counts, so the
 * helpers Dur and Lap build durations from clock parts and kStart supplies the moment they are
 * added to. The RaceTiming fixture feeds TRaceTiming a TFixedClock, so each test moves time with
 * clock.Set before the call that reads it. The readout tests share one chart and one time list
 * built in the second anonymous namespace.
 */
#include "model/DateTime.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "timing/TimeFormat.h"
#include "timing/Timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// As the expectations below show, this locale puts "," before decimals and ":" between clock
// parts; kEnglish puts "." before decimals.
const QLocale kDutch(QLocale::Dutch, QLocale::Netherlands);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
// A TDateTime counts days, so one millisecond is 1 / kMsPerDay of a day (24 × 60 × 60 × 1000).
constexpr double kMsPerDay = 86400000.0;

// A fixed race start: 12 May 2024, 14:00:00 local time. Written out, as another file's statics may not be
// ready yet while this one is initialised.
constexpr TDateTime kStart = 45424.0 + 14.0 / 24.0;

// Builds whole milliseconds first and then divides by the day length. Example: Dur(0, 1, 12, 500)
// is (60 + 12) × 1000 + 500 = 72500 ms, or about 0.000839 days.
TDateTime Dur(int h, int m, int s, int ms = 0) {
    return ((h * 60.0 + m) * 60.0 + s) * 1000.0 / kMsPerDay + ms / kMsPerDay;
}

// Minutes may go past 59 (Lap(59, 59, 999) is used), since Dur simply multiplies them out.
TDateTime Lap(int m, int s, int ms = 0) {
    return Dur(0, m, s, ms);
}

// gtest prints std::string values readably on a failure, which QString values would not be.
std::string Str(const QString& s) {
    return s.toStdString();
}

// A label left unset reads "(unchanged)", while a label set to empty reads "\"\"", so a test can
// tell "leave it as it is" from "clear it".
std::string Str(const std::optional<QString>& s) {
    return s ? "\"" + s->toStdString() + "\"" : "(unchanged)";
}
} // namespace

// --- formats ---

TEST(DateTime, FixedStartIsTheMomentItNames) {
    // Guards the written-out literal: 45424 whole days plus 14/24 of a day must be the same double
    // the conversion gives.
    EXPECT_EQ(kStart, DateTimeFromQDateTime(QDateTime(QDate(2024, 5, 12), QTime(14, 0))));
}

// Only minutes within the hour, seconds and milliseconds are shown; the cases below show that
// hours and whole days are dropped and that the value is rounded to the nearest millisecond first.
TEST(FormatLapTime, MinutesOfTheHourSecondsAndMilliseconds) {
    struct Case {
        TDateTime duration;
        const char* text;
    } cases[] = {
        {0, "0:00.000"},
        {Lap(1, 12, 500), "1:12.500"},
        {Lap(2, 3, 120), "2:03.120"},
        {Lap(59, 59, 999), "59:59.999"},
        {Dur(1, 2, 3, 400), "2:03.400"},                 // hours are not shown
        {1.0 + Lap(1, 0), "1:00.000"},                   // nor whole days
        {Lap(1, 12, 499) + 0.6 / kMsPerDay, "1:12.500"}, // rounded to the nearest ms
        {Lap(1, 12, 499) + 0.4 / kMsPerDay, "1:12.499"},
    };
    // The text is streamed as well so that a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(Str(FormatLapTime(c.duration, kDutch)), c.text) << c.text;
}

TEST(FormatLapTime, ATimeThatCannotBeShownIsEmpty) {
    // A negative, NaN, infinite or far too large duration gives an empty text rather than a
    // wrapped or garbled one.
    for (double d : {-Lap(0, 1), std::nan(""), std::numeric_limits<double>::infinity(), 1e300})
        EXPECT_EQ(Str(FormatLapTime(d, kDutch)), "") << d;
}

// Every duration shown, on screen, on paper or on a result sheet, is held to the one bound.
TEST(ShowableDuration, UpToTheLastDayDateTimeValuesCanName) {
    // Used to build the first value just past the last showable day with std::nextafter.
    const double inf = std::numeric_limits<double>::infinity();
    // ms is the expected whole millisecond count, or nullopt where the duration may not be shown
    // at all; 1.5 days is 1.5 × 86400000 = 129600000 ms.
    const struct {
        double duration;
        std::optional<qint64> ms;
    } cases[] = {
        {0.0, 0},
        {Lap(1, 2, 345), 62345},
        {1.5, 129600000},
        {kLastDateTimeDay, qint64(2958466) * 86400000},
        {std::nextafter(kLastDateTimeDay, inf), std::nullopt},
        {-1e-9, std::nullopt},
        {std::nan(""), std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
    };
    // All four functions must agree on the same bound: where DurationMs has no value,
    // FormatLapTime must also be empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        EXPECT_EQ(IsShowableDuration(c.duration), c.ms.has_value());
        EXPECT_EQ(DurationMs(c.duration), c.ms);
        EXPECT_EQ(DecodeDuration(c.duration).has_value(), c.ms.has_value());
        EXPECT_EQ(FormatLapTime(c.duration, kDutch).isEmpty(), !c.ms.has_value());
    }
}

// The minute separator follows the locale, but the point before the milliseconds stays "." in both
// the Dutch and the Finnish case.
TEST(TimeSeparator, TakenFromTheLocale) {
    EXPECT_EQ(Str(TimeSeparator(kDutch)), ":");
    EXPECT_EQ(Str(TimeSeparator(QLocale(QLocale::Finnish, QLocale::Finland))), ".");
    EXPECT_EQ(Str(FormatLapTime(Lap(2, 3, 120), QLocale(QLocale::Finnish, QLocale::Finland))), "2.03.120");
}

// Hours in 24-hour form without a leading zero and whole days dropped. Milliseconds are rounded
// before they are dropped: 1:02:03.999 plus 0.6 ms rounds to 1:02:04.000 and reads "1:02:04",
// while 1:02:03.999 alone reads "1:02:03".
TEST(FormatTimeOfDay, OneShapeForTheClockWhateverTheLocale) {
    const QLocale finnish(QLocale::Finnish, QLocale::Finland);
    struct Case {
        QLocale locale;
        TDateTime value;
        const char* text;
    } cases[] = {
        {kDutch, 0, "0:00:00"},
        {kDutch, Dur(0, 1, 5), "0:01:05"}, // the hour keeps no leading zero, before and after the first tick
        {kDutch, Dur(1, 2, 3, 999), "1:02:03"},
        {kDutch, Dur(1, 2, 3, 999) + 0.6 / kMsPerDay, "1:02:04"},
        {kDutch, 1.0 + Dur(0, 5, 0), "0:05:00"}, // a day and five minutes
        {kDutch, 3.0 + Dur(23, 59, 59), "23:59:59"},
        {kDutch, kStart + Dur(0, 32, 5), "14:32:05"}, // a moment: its time of day
        {kEnglish, Dur(13, 4, 5), "13:04:05"},        // no AM or PM
        {kEnglish, 0, "0:00:00"},
        {finnish, Dur(1, 2, 3), "1.02.03"}, // the locale's time separator
        {kDutch, -Dur(0, 0, 1), ""},
        {kDutch, std::nan(""), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str(FormatTimeOfDay(c.value, c.locale)), c.text) << c.text;
}

TEST(SpeedText, HashHashZeroPointHashHashKmPerHour) {
    struct Case {
        qint64 distance;
        TDateTime duration;
        const char* text;
    } cases[] = {
        {1100, Lap(1, 12, 500), "54,62 km/u"},
        {1000, Lap(3, 12), "18,75 km/u"},
        {1000, Lap(3, 0), "20 km/u"},     // no trailing zeros
        {1500, Lap(1, 21), "66,67 km/u"}, // rounded
        {100, Dur(1, 0, 0), "0,1 km/u"},
        {2, Dur(2, 0, 0), "0 km/u"},                 // at least one integer digit
        {1100, Lap(0, 1, 1), "3956,04 km/u"},        // no thousands separator
        {1100, 1.0 + Lap(1, 12, 500), "54,62 km/u"}, // whole days dropped
        {1100, Lap(0, 1), ""},                       // one second or less
        {1100, Lap(0, 0, 400), ""},
        {1, Lap(1, 12, 500), ""}, // one metre or less
        {0, Lap(1, 12, 500), ""},
        {-1100, Lap(1, 12, 500), ""},
        {1100, -Lap(1, 12, 500), ""},
        {1100, std::nan(""), ""},
    };
    // Streams the distance too, as several rows share the same expected text.
    for (const auto& c : cases)
        EXPECT_EQ(Str(SpeedText(c.distance, c.duration, kDutch)), c.text) << c.distance << " m, " << c.text;
    // Only the decimal mark changes with the locale; the unit text stays the same.
    EXPECT_EQ(Str(SpeedText(1100, Lap(1, 12, 500), kEnglish)), "54.62 km/u");
}

// A published sheet keeps two decimals so its speed column lines up; the readout trims them.
TEST(SpeedValueText, SheetSpeedsKeepTwoDecimals) {
    // Here the time comes as plain seconds. Example: 1000 m in 62.5 s is 16 m/s = 57.6 km/h,
    // trimmed to "57,6" and padded to "57,60" with TSpeedDecimals::Fixed.
    const struct {
        qint64 distance;
        double seconds;
        const char* trimmed;
        const char* fixed;
    } cases[] = {
        {1000, 180.0, "20", "20,00"}, {1000, 62.5, "57,6", "57,60"}, {1100, 72.5, "54,62", "54,62"},
        {2, 7200.0, "0", "0,00"},     {1000, 1.0, "", ""},
    };
    // Each row is checked in both forms, so that the trimmed and fixed texts agree up to trailing
    // zeros.
    for (const auto& c : cases) {
        EXPECT_EQ(Str(SpeedValueText(c.distance, c.seconds, kDutch)), c.trimmed) << c.distance << " m";
        EXPECT_EQ(Str(SpeedValueText(c.distance, c.seconds, kDutch, TSpeedDecimals::Fixed)), c.fixed)
            << c.distance << " m";
    }
}

// --- the time list ---

TEST(TimeList, PutAndGetPassTime) {
    // Two entries without records; PutTimeRecord only fills the record of an existing index and
    // returns false past either end of the list.
    TTimeList list{{"7", std::nullopt}, {"9", std::nullopt}};
    EXPECT_TRUE(PutTimeRecord(list, 1, 4, kStart + 0.5, 2));
    ASSERT_TRUE(list[1].Record.has_value());
    EXPECT_EQ(list[1].Record->PassTime, kStart + 0.5);
    EXPECT_EQ(list[1].Record->LineIndex, 4);
    EXPECT_EQ(list[1].Record->LapNo, 2);
    // Reserved is expected to be written as zero.
    EXPECT_EQ(list[1].Record->Reserved, 0);
    EXPECT_FALSE(PutTimeRecord(list, 2, 0, kStart, 1));
    EXPECT_FALSE(PutTimeRecord(list, -1, 0, kStart, 1));

    EXPECT_EQ(GetPassTime(list, 1), kStart + 0.5);
    // GetPassTime gives 0 both for an entry without a record and for an index outside the list,
    // even the most negative qint64.
    EXPECT_EQ(GetPassTime(list, 0), 0); // no record
    EXPECT_EQ(GetPassTime(list, 2), 0);
    EXPECT_EQ(GetPassTime(list, -1), 0);
    EXPECT_EQ(GetPassTime(list, std::numeric_limits<qint64>::min()), 0);
}

// The flag entry and the rider entry both keep their text; only the records go.
TEST(TimeList, FreeTimeRecordsKeepsTheTexts) {
    TTimeList list{{"7", TDataRec{kStart, 3, 0, 1}}, {"vlag", TDataRec{kStart, 0, 1, 0}}};
    FreeTimeRecords(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(Str(list[0].Text), "7");
    EXPECT_EQ(Str(list[1].Text), "vlag");
    EXPECT_FALSE(list[0].Record || list[1].Record);
}

// --- registration ---

class RaceTiming : public ::testing::Test {
protected:
    // Starts at kStart; tests move it with clock.Set, and timing takes "now" from it.
    TFixedClock clock{kStart};
    // The Dutch locale decides the label texts, such as the "," in the speeds.
    TRaceTiming timing{clock, kDutch};

    // Offsets from kStart become absolute passing moments, the way a live passing arrives.
    TTimingLabels Pass(const QString& s, int line, int lap, TDateTime sinceStart) {
        return timing.TimeLivePassing(s, line, lap, kStart + sinceStart);
    }
};

// Before SwitchOn the race start is 0 and the circuit length is 1100 m.
TEST_F(RaceTiming, SwitchOnStartsTheRaceAndShowsZero) {
    EXPECT_EQ(timing.CircuitLength, 1100);
    EXPECT_EQ(timing.RaceStart, 0);
    const TTimingLabels labels = timing.SwitchOn();
    EXPECT_TRUE(timing.Registering());
    EXPECT_EQ(Str(labels.Clock), "\"0:00:00\"");
    EXPECT_FALSE(labels.LapTime || labels.FastestLap || labels.FastestBy);
    EXPECT_EQ(timing.RaceStart, kStart);
    // FastestLap is set to the current moment, kStart, a value of tens of thousands of days, so
    // the first real lap, a small fraction of a day, takes it over (see the next test).
    EXPECT_EQ(timing.FastestLap, kStart);
}

// Rider 7 at 2:03.120 is timed from the start; 3:13.620 − 2:03.120 = 1:10.500 is his second lap;
// rider 9's 3:14.000 − 2:05.000 = 1:09.000 beats it; 4:30.000 − 3:13.620 = 1:16.380 does not.
TEST_F(RaceTiming, FirstPassingTimedFromTheStartThenLapByLap) {
    timing.SwitchOn();
    struct Step {
        const char* s;
        int line, lap;
        TDateTime at;
        const char* lapTime;
        // The fastest label reads "<lap number> in <lap time>".
        const char* fastest; // "(unchanged)" when the fastest lap stays
        const char* by;
    } steps[] = {
        {"7", 0, 1, Lap(2, 3, 120), "\"7: 2:03.120\"", "\"1 in 2:03.120\"", "\"7\""},
        {"9", 1, 1, Lap(2, 5, 0), "\"9: 2:05.000\"", "(unchanged)", "(unchanged)"},
        {"7", 2, 2, Lap(3, 13, 620), "\"7: 1:10.500\"", "\"2 in 1:10.500\"", "\"7\""},
        {"9", 3, 2, Lap(3, 14, 0), "\"9: 1:09.000\"", "\"2 in 1:09.000\"", "\"9\""},
        {"7", 4, 3, Lap(4, 30, 0), "\"7: 1:16.380\"", "(unchanged)", "(unchanged)"},
    };
    // A passing never sets the clock label; the clock is updated elsewhere.
    for (const auto& st : steps) {
        const TTimingLabels labels = Pass(st.s, st.line, st.lap, st.at);
        EXPECT_EQ(Str(labels.LapTime), st.lapTime);
        EXPECT_EQ(Str(labels.FastestLap), st.fastest) << st.lapTime;
        EXPECT_EQ(Str(labels.FastestBy), st.by) << st.lapTime;
        EXPECT_FALSE(labels.Clock);
    }
    // Every passing in a following lap is appended, in arrival order.
    ASSERT_EQ(timing.TimeList.size(), 5u);
    const auto& last = timing.TimeList.back();
    EXPECT_EQ(Str(last.Text), "7");
    ASSERT_TRUE(last.Record.has_value());
    EXPECT_EQ(last.Record->PassTime, kStart + Lap(4, 30));
    EXPECT_EQ(last.Record->LineIndex, 4);
    EXPECT_EQ(last.Record->LapNo, 3);
    EXPECT_EQ(last.Record->Reserved, 0);
    // Compared in milliseconds with a tolerance, because the moments subtracted are large day
    // counts and the difference is not exact in doubles.
    EXPECT_NEAR(timing.FastestLap * kMsPerDay, 69000.0, 1e-3);
}

// A passing that jumps from lap 3 to lap 5 has no previous lap to measure, so it shows zero and is
// not appended.
TEST_F(RaceTiming, SkippedLapShowsZeroAndStoresNothing) {
    timing.SwitchOn();
    Pass("7", 0, 3, Lap(1, 0)); // rider 7 last timed in lap 3
    const TDateTime fastest = timing.FastestLap;
    const TTimingLabels labels = Pass("7", 2, 5, Lap(2, 10));
    EXPECT_EQ(Str(labels.LapTime), "\"7: 0:00.000\"");
    EXPECT_FALSE(labels.FastestLap || labels.FastestBy);
    EXPECT_EQ(timing.TimeList.size(), 1u);
    EXPECT_EQ(timing.FastestLap, fastest);
}

// A second passing in the same lap is handled like the skipped lap: zero shown, nothing appended.
TEST_F(RaceTiming, SameLapAgainIsNoLapEither) {
    timing.SwitchOn();
    Pass("7", 0, 1, Lap(1, 0));
    EXPECT_EQ(Str(Pass("7", 1, 1, Lap(1, 5)).LapTime), "\"7: 0:00.000\"");
    EXPECT_EQ(timing.TimeList.size(), 1u);
}

// "a12" and "A12" are one rider, so lap 2 follows lap 1; the new entry keeps the text as it was
// passed in.
TEST_F(RaceTiming, TimeListFoldsLetterCaseAsTheChartDoes) {
    timing.SwitchOn();
    Pass("a12", 0, 1, Lap(1, 0));
    const TTimingLabels labels = Pass("A12", 1, 2, Lap(2, 30));
    EXPECT_EQ(Str(labels.LapTime), "\"A12: 1:30.000\""); // "a12" is the same rider: his second lap
    ASSERT_EQ(timing.TimeList.size(), 2u);
    EXPECT_EQ(Str(timing.TimeList[1].Text), "A12");
    EXPECT_EQ(timing.TimeList[1].Record->LapNo, 2);
}

// Only a strictly shorter lap replaces the fastest one: 1:10.000 again does not, 1:09.999 does.
TEST_F(RaceTiming, EqualToTheFastestDoesNotReplaceIt) {
    timing.SwitchOn();
    EXPECT_EQ(Str(Pass("7", 0, 1, Lap(1, 10)).FastestBy), "\"7\"");
    const TTimingLabels labels = Pass("9", 1, 1, Lap(1, 10)); // the very same lap time
    EXPECT_EQ(Str(labels.LapTime), "\"9: 1:10.000\"");
    EXPECT_FALSE(labels.FastestLap || labels.FastestBy);
    EXPECT_EQ(Str(Pass("11", 2, 1, Lap(1, 9, 999)).FastestBy), "\"11\"");
}

// The rider's entry without a record neither counts as lap 0 for lap 1 nor as lap 1 for lap 2;
// both give zero and append nothing.
TEST_F(RaceTiming, LastEntryWithoutRecordIsNotThePreviousLap) {
    for (int lap : {1, 2}) {
        timing.TimeList = {{"7", std::nullopt}}; // as read from a ".tmn" without its ".tim"
        timing.SwitchOn();
        const TTimingLabels labels = Pass("7", 1, lap, Lap(1, 0));
        EXPECT_EQ(Str(labels.LapTime), "\"7: 0:00.000\"") << lap;
        EXPECT_FALSE(labels.FastestLap) << lap;
        EXPECT_EQ(timing.TimeList.size(), 1u) << lap;
    }
}

// The last brace value is the lap number, here the largest qint32; the passing claims the smallest
// one, which wrapping arithmetic would make the next lap.
TEST_F(RaceTiming, LapNumbersFromAFileDoNotWrapAround) {
    timing.TimeList.push_back({"7", TDataRec{kStart, 0, 0, std::numeric_limits<qint32>::max()}});
    timing.SwitchOn();
    const TTimingLabels labels = Pass("7", 1, std::numeric_limits<qint32>::min(), Lap(1, 0));
    EXPECT_EQ(Str(labels.LapTime), "\"7: 0:00.000\"");
    EXPECT_EQ(timing.TimeList.size(), 1u);
}

// AddFlagRecord writes a "vlag" entry at the clock's current moment with lap number 0, even with
// registration off.
TEST_F(RaceTiming, FlagRecordEvenWithRegistrationOff) {
    clock.Set(kStart + Lap(12, 0));
    timing.AddFlagRecord(17);
    ASSERT_EQ(timing.TimeList.size(), 1u);
    const TTimeEntry& flag = timing.TimeList[0];
    EXPECT_EQ(Str(flag.Text), "vlag");
    ASSERT_TRUE(flag.Record.has_value());
    EXPECT_EQ(flag.Record->PassTime, kStart + Lap(12, 0));
    EXPECT_EQ(flag.Record->LineIndex, 17);
    EXPECT_EQ(flag.Record->LapNo, 0);
    EXPECT_EQ(flag.Record->Reserved, 0);
    EXPECT_FALSE(timing.Registering());
    EXPECT_EQ(timing.RaceStart, 0); // the flag starts no race
}

// Off and on again keeps the race start but restarts the fastest lap from the switch moment: 3:20
// − 1:05 = 2:15 becomes fastest though 1:05 was quicker.
TEST_F(RaceTiming, OffAndOnAgainKeepsTheStartAndRestartsTheFastestLap) {
    timing.SwitchOn();
    Pass("7", 0, 1, Lap(1, 5));
    clock.Set(kStart + Lap(2, 0));
    // TStringListLines wraps the texts that SwitchOff gets for the time list.
    timing.SwitchOff(TStringListLines(QStringList{"7"}));
    EXPECT_FALSE(timing.Registering());
    clock.Set(kStart + Lap(3, 0));
    const TTimingLabels on = timing.SwitchOn();
    EXPECT_EQ(Str(on.Clock), "\"0:00:00\"");
    // SwitchOn leaves both fastest labels unset, so whatever they showed before stays.
    EXPECT_FALSE(on.FastestLap || on.FastestBy); // the old fastest lap stays on show
    EXPECT_EQ(timing.RaceStart, kStart);
    const TTimingLabels slower = Pass("7", 1, 2, Lap(3, 20)); // 2:15, slower than 1:05 yet the new fastest
    EXPECT_EQ(Str(slower.FastestLap), "\"2 in 2:15.000\"");
    EXPECT_EQ(Str(slower.FastestBy), "\"7\"");
}

// SwitchOff replaces the entry texts with the given lines in order ("21" becomes "12"), while each
// record, with its passing time, stays.
TEST_F(RaceTiming, SwitchOffAlignsTheTimeList) {
    timing.SwitchOn();
    Pass("5", 0, 1, Lap(1, 0));
    Pass("21", 1, 1, Lap(1, 2));
    timing.SwitchOff(TStringListLines(QStringList{"5", "12"}));
    ASSERT_EQ(timing.TimeList.size(), 2u);
    EXPECT_EQ(Str(timing.TimeList[1].Text), "12");
    EXPECT_EQ(timing.TimeList[1].Record->PassTime, kStart + Lap(1, 2));
}

// ResetFastestLap moves FastestLap to now and empties its two labels; the next lap, 3:00 − 1:00 =
// 2:00, then becomes fastest.
TEST_F(RaceTiming, ResetFastestLapClearsItsLabels) {
    timing.SwitchOn();
    Pass("7", 0, 1, Lap(1, 0));
    clock.Set(kStart + Lap(1, 30));
    const TTimingLabels labels = timing.ResetFastestLap();
    EXPECT_EQ(Str(labels.FastestLap), "\"\"");
    EXPECT_EQ(Str(labels.FastestBy), "\"\"");
    EXPECT_FALSE(labels.Clock || labels.LapTime);
    EXPECT_EQ(timing.FastestLap, kStart + Lap(1, 30));
    EXPECT_EQ(Str(Pass("7", 1, 2, Lap(3, 0)).FastestLap), "\"2 in 2:00.000\"");
}

// The clock shows now minus the race start as a time of day: 11:30 after a 14:00 start crosses
// midnight, and a day and five minutes later reads "0:05:00".
TEST_F(RaceTiming, ClockCountsFromTheStartAcrossDays) {
    struct Case {
        TDateTime now;
        const char* text;
    } cases[] = {
        {kStart, "0:00:00"},
        {kStart + Dur(0, 0, 59, 999), "0:00:59"},
        {kStart + Dur(1, 2, 3), "1:02:03"},
        {kStart + Dur(11, 30, 0), "11:30:00"},    // past midnight
        {kStart + 1.0 + Dur(0, 5, 0), "0:05:00"}, // opened and started again a day later
    };
    timing.SwitchOn();
    for (const auto& c : cases) {
        clock.Set(c.now);
        EXPECT_EQ(Str(timing.ClockText()), c.text);
    }
}

// A start from the previous evening: 0:45:10 − 23:30 = 1:15:10. SwitchOn keeps a usable start that
// is already set.
TEST_F(RaceTiming, ClockOfAStartFromTheDayBefore) {
    timing.RaceStart = DateTimeFromQDateTime(QDateTime(QDate(2024, 5, 11), QTime(23, 30)));
    clock.Set(DateTimeFromQDateTime(QDateTime(QDate(2024, 5, 12), QTime(0, 45, 10))));
    timing.SwitchOn();
    EXPECT_EQ(timing.RaceStart, DateTimeFromQDateTime(QDateTime(QDate(2024, 5, 11), QTime(23, 30))));
    EXPECT_EQ(Str(timing.ClockText()), "1:15:10");
}

// NewRace while registering empties the time list, sets the start to 0 and FastestLap to now, and
// clears every label, leaving the clock label "0:00:00".
TEST_F(RaceTiming, NewRaceWhileRegisteringHasNoStart) {
    timing.SwitchOn();
    Pass("7", 0, 1, Lap(1, 0));
    clock.Set(kStart + Lap(20, 0));
    const TTimingLabels cleared = timing.NewRace();
    EXPECT_EQ(Str(cleared.Clock), "\"0:00:00\"");
    EXPECT_EQ(Str(cleared.LapTime), "\"\"");
    EXPECT_EQ(Str(cleared.FastestLap), "\"\"");
    EXPECT_EQ(Str(cleared.FastestBy), "\"\"");
    EXPECT_TRUE(timing.TimeList.empty());
    EXPECT_EQ(timing.RaceStart, 0);
    EXPECT_EQ(timing.FastestLap, kStart + Lap(20, 0));
    EXPECT_TRUE(timing.Registering());

    // Rider 7 at +70 s and rider 8 at +75 s: recorded with their times, but neither lap has a beginning, so
    // neither is shown or becomes the fastest lap. The clock does not count the time of day: it runs from the
    // heat's first passing, so the official still sees how long the heat has run.
    struct Step {
        const char* s;
        int line, lap;
        TDateTime since;
        const char* clock; // as the passing comes in
        const char* lapTime;
        const char* fastest;
        const char* by;
    } steps[] = {
        {"7", 0, 1, Lap(21, 10), "0:00:00", "\"\"", "(unchanged)", "(unchanged)"},
        {"8", 1, 1, Lap(21, 15), "0:00:05", "\"\"", "(unchanged)", "(unchanged)"},
        // Later laps are timed as usual, each against the rider's passing before it.
        {"7", 2, 2, Lap(22, 20), "0:01:10", "\"7: 1:10.000\"", "\"2 in 1:10.000\"", "\"7\""},
        {"8", 3, 2, Lap(22, 40), "0:01:30", "\"8: 1:25.000\"", "(unchanged)", "(unchanged)"},
    };
    // Before each passing the clock is read: 21:15 − 21:10 is "0:00:05", and rider 8's second lap
    // is 22:40 − 21:15 = 1:25.
    for (const auto& step : steps) {
        clock.Set(kStart + step.since);
        EXPECT_EQ(Str(timing.ClockText()), step.clock) << step.s;
        const TTimingLabels labels = Pass(step.s, step.line, step.lap, step.since);
        EXPECT_EQ(Str(labels.LapTime), step.lapTime) << step.s;
        EXPECT_EQ(Str(labels.FastestLap), step.fastest) << step.s;
        EXPECT_EQ(Str(labels.FastestBy), step.by) << step.s;
    }
    // The heat had no start, so RaceStart remains 0 after all four passings.
    EXPECT_EQ(timing.RaceStart, 0); // no false start goes into the race file
    // Both sides subtract the same two doubles, so an exact compare is possible.
    EXPECT_EQ(timing.FastestLap, (kStart + Lap(22, 20)) - (kStart + Lap(21, 10)));
    ASSERT_EQ(timing.TimeList.size(), 4u);
    EXPECT_EQ(timing.TimeList[0].Record->PassTime, kStart + Lap(21, 10));
    EXPECT_EQ(timing.TimeList[1].Record->LapNo, 1);

    // Switching registration off and on starts the race: from then on a rider's first passing is timed from it.
    timing.SwitchOff(TStringListLines(QStringList{"7", "8", "7", "8"}));
    clock.Set(kStart + Lap(23, 0));
    timing.SwitchOn();
    EXPECT_EQ(timing.RaceStart, kStart + Lap(23, 0));
    // With a start at 23:00, rider 9's first passing at 24:30 counts as a lap of 1:30.
    EXPECT_EQ(Str(Pass("9", 4, 1, Lap(24, 30)).LapTime), "\"9: 1:30.000\"");
    clock.Set(kStart + Lap(24, 30));
    EXPECT_EQ(Str(timing.ClockText()), "0:01:30");
    // The next heat's clock waits for its own first passing.
    timing.NewRace();
    // After NewRace there is no start and no passing yet, so the clock stays at zero.
    EXPECT_EQ(Str(timing.ClockText()), "0:00:00");
}

// NewRace before registration: the later SwitchOn sets the start at 5:00, and a first passing at
// 6:30 is a 1:30 lap.
TEST_F(RaceTiming, NewRaceThenSwitchOnStartsAtTheSwitch) {
    timing.NewRace();
    clock.Set(kStart + Lap(5, 0));
    timing.SwitchOn();
    EXPECT_EQ(timing.RaceStart, kStart + Lap(5, 0));
    EXPECT_EQ(Str(Pass("5", 0, 1, Lap(6, 30)).LapTime), "\"5: 1:30.000\"");
}

// A NaN start, as a race file may hold, is replaced by now on SwitchOn, so the clock reads zero
// instead of nothing.
TEST_F(RaceTiming, UnusableStartFromAFileIsReplacedOnSwitchOn) {
    timing.RaceStart = std::nan("");
    timing.SwitchOn();
    EXPECT_EQ(timing.RaceStart, kStart);
    EXPECT_EQ(Str(timing.ClockText()), "0:00:00");
}

// --- the readout ---

namespace {
// Lap columns 1 to 5, then "Uitslag", "Ronden", "Gefinisht".
TStringGrid ResultChart(bool withLaps = true) {
    // Row 0 holds the headers, column 0 the places; each later row names a rider in every lap
    // column he was charted in.
    const QStringList rows[] = {
        {"PL", "1", "2", "3", "4", "5", "Uitslag", "Ronden", "Gefinisht"},
        {"1", "7", "7", "7", "7", "7", "7", "5", "ja"},
        {"2", "9", "9", "9", "", "", "9", "3", ""},
        {"3", "11", "", "", "", "", "11", "1", ""},
    };
    // Without laps the chart stops at column 6, so "Ronden" and "Gefinisht" are gone;
    // QStringList::value gives an empty text for any column a row lacks.
    TStringGrid grid(withLaps ? 9 : 7, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            grid.SetCell(c, r, rows[r].value(c));
    if (!withLaps)
        grid.SetCell(6, 0, "Uitslag");
    return grid;
}

// Rider 7 passes at 1:12.500, 2:25, 3:40.250, 4:50 and 6:00, rider 9 at 1:15 and 2:31, and a flag
// entry sits between rider 7's fourth and fifth passings.
TTimeList RaceTimes() {
    struct {
        const char* s;
        TDateTime at;
        int lap;
    } passings[] = {
        {"7", Lap(1, 12, 500), 1}, {"9", Lap(1, 15), 1}, {"7", Lap(2, 25), 2},    {"9", Lap(2, 31), 2},
        {"7", Lap(3, 40, 250), 3}, {"7", Lap(4, 50), 4}, {"vlag", Lap(5, 50), 0}, {"7", Lap(6, 0), 5},
    };
    // Each record's line index is its position in the list.
    TTimeList list;
    for (const auto& p : passings)
        list.push_back({p.s, TDataRec{kStart + p.at, 0, static_cast<qint32>(list.size()), p.lap}});
    return list;
}

// Keep leaves the readout as it is, Clear empties it and any other action sets the given text.
std::string Show(const TCellReadout& readout) {
    switch (readout.Action) {
    case TCellReadout::TAction::Keep:
        return "keep";
    case TCellReadout::TAction::Clear:
        return "clear";
    default:
        return "set " + readout.Text.toStdString();
    }
}
} // namespace

// Lap cells are timed against the rider's previous entry. Result cells are timed from the start
// with distance laps × circuit: rider 7 runs 5 × 1100 m in 360 s, or 55 km/h, and rider 9 runs 3 ×
// 1100 m in 151 s, or 78,68 km/h. A circuit of 0 or 1 leaves the speed text empty.
TEST(ShowCellTime, LapAndResultCells) {
    const TStringGrid grid = ResultChart();
    const TTimeList list = RaceTimes();
    struct Case {
        int col, row;
        TDateTime raceStart;
        qint32 circuit;
        const char* readout;
    } cases[] = {
        {1, 1, kStart, 1100, "set 7: 1:12.500 = 54,62 km/u"}, // first lap from the race start
        {3, 1, kStart, 1100, "set 7: 1:15.250 = 52,62 km/u"}, // third entry minus the second
        {4, 1, kStart, 1100, "set 7: 1:09.750 = 56,77 km/u"},
        {5, 1, kStart, 1100, "set 7: 1:10.000 = 56,57 km/u"}, // the flag entry in between counts for nothing
        {2, 2, kStart, 1100, "set 9: 1:16.000 = 52,11 km/u"},
        {3, 2, kStart, 1100, "clear"},                        // rider 9 has no third entry
        {1, 3, kStart, 1100, "clear"},                        // rider 11 has none at all
        {4, 2, kStart, 1100, "clear"},                        // an empty cell
        {7, 1, kStart, 1100, "clear"},                        // "Ronden"
        {8, 1, kStart, 1100, "clear"},                        // "Gefinisht"
        {6, 1, kStart, 1100, "set 7: 6:00.000 = 55 km/u"},    // five laps from "Ronden"
        {6, 2, kStart, 1100, "set 9: 2:31.000 = 78,68 km/u"}, // three laps from "Ronden", not lap number 2
        {6, 3, kStart, 1100, "keep"},                         // no entry for rider 11
        {1, 1, kStart, 0, "set 7: 1:12.500 = "},
        {1, 1, kStart, 1, "set 7: 1:12.500 = "},
        {6, 1, kStart, 0, "set 7: 6:00.000 = "},
        {1, 1, 0, 1100, "clear"},                        // no race start: the first lap has no beginning
        {6, 1, 0, 1100, "clear"},                        // nor has the total time
        {3, 1, 0, 1100, "set 7: 1:15.250 = 52,62 km/u"}, // while later laps keep theirs
        {3, 1, std::nan(""), 1100, "set 7: 1:15.250 = 52,62 km/u"},
        {1, 1, std::nan(""), 1100, "clear"},
        {9, 1, kStart, 1100, "clear"}, // outside the chart
        {-1, 1, kStart, 1100, "clear"},
    };
    // Each cell is named in the failure output, since many rows share a readout.
    for (const auto& c : cases)
        EXPECT_EQ(Show(ShowCellTime(grid, c.col, c.row, list, c.raceStart, c.circuit, kDutch)), c.readout)
            << "cell " << c.col << "," << c.row;
}

// With no entries at all the readout is kept, both for a lap cell and for a result cell.
TEST(ShowCellTime, EmptyTimeListKeepsTheReadout) {
    EXPECT_EQ(Show(ShowCellTime(ResultChart(), 1, 1, {}, kStart, 1100, kDutch)), "keep");
    EXPECT_EQ(Show(ShowCellTime(ResultChart(), 6, 1, {}, kStart, 1100, kDutch)), "keep");
}

// Without "Ronden", rider 9's last lap number, 2, sets the distance: 2200 m in 151 s is 52,45
// km/h.
TEST(ShowCellTime, WithoutRondenTheLastLapNumberCounts) {
    const TStringGrid grid = ResultChart(false);
    EXPECT_EQ(Show(ShowCellTime(grid, 6, 2, RaceTimes(), kStart, 1100, kDutch)), "set 9: 2:31.000 = 52,45 km/u");
}

// "3x" is not a whole number, so the lap number gives the distance as in the test above.
TEST(ShowCellTime, RondenWithoutAWholeNumberFallsBackToTheLapNumber) {
    TStringGrid grid = ResultChart();
    grid.SetCell(7, 2, "3x");
    EXPECT_EQ(Show(ShowCellTime(grid, 6, 2, RaceTimes(), kStart, 1100, kDutch)), "set 9: 2:31.000 = 52,45 km/u");
}

// A lap needs a record at both ends: rider 7's third lap loses its beginning and his second lap
// its end, while his fourth lap, between two records, is still timed.
TEST(ShowCellTime, EntriesWithoutRecordHaveNoTime) {
    TTimeList list = RaceTimes();
    list[3].Record.reset(); // rider 9's second and last entry
    list[2].Record.reset(); // rider 7's second entry
    const TStringGrid grid = ResultChart();
    EXPECT_EQ(Show(ShowCellTime(grid, 6, 2, list, kStart, 1100, kDutch)), "clear");
    EXPECT_EQ(Show(ShowCellTime(grid, 2, 1, list, kStart, 1100, kDutch)), "clear"); // ends without a time
    EXPECT_EQ(Show(ShowCellTime(grid, 3, 1, list, kStart, 1100, kDutch)), "clear"); // starts without one
    EXPECT_EQ(Show(ShowCellTime(grid, 4, 1, list, kStart, 1100, kDutch)), "set 7: 1:09.750 = 56,77 km/u");
}

// The chart text is matched to the entry whatever its letter case, and the readout shows the text
// as the chart cell has it: 1100 m in 80 s is 49,5 km/h.
TEST(ShowCellTime, FoldsLetterCaseAsTheChartDoes) {
    TStringGrid grid = ResultChart();
    grid.SetCell(1, 3, "a12");
    TTimeList list = RaceTimes();
    list.push_back({"A12", TDataRec{kStart + Lap(1, 20), 0, 9, 1}});
    EXPECT_EQ(Show(ShowCellTime(grid, 1, 3, list, kStart, 1100, kDutch)), "set a12: 1:20.000 = 49,5 km/u");
    grid.SetCell(1, 3, "A12");
    EXPECT_EQ(Show(ShowCellTime(grid, 1, 3, list, kStart, 1100, kDutch)), "set A12: 1:20.000 = 49,5 km/u");
}

// Lap columns are walked left to right and each column top to bottom, so the result is 7/1, 9/1,
// then 7/2, 9/2, and so on.
TEST(TimedLaps, EveryLapCellWithATimeInChartOrder) {
    const TStringGrid grid = ResultChart();
    // Renders each lap as "rider/lap time; " so the whole list compares as one string.
    const auto show = [](const std::vector<TTimedLap>& laps) {
        std::string text;
        for (const TTimedLap& lap : laps)
            text += lap.StartNumber.toStdString() + "/" + std::to_string(lap.Lap) + " " +
                    FormatLapTime(lap.Duration, kDutch).toStdString() + "; ";
        return text;
    };
    // Rider 11 has no entry; the flag entry counts for nothing; the result columns are no laps.
    EXPECT_EQ(show(TimedLaps(grid, RaceTimes(), kStart)),
              "7/1 1:12.500; 9/1 1:15.000; 7/2 1:12.500; 9/2 1:16.000; 7/3 1:15.250; 7/4 1:09.750; 7/5 1:10.000; ");
    // Without a race start the first laps have no time.
    EXPECT_EQ(show(TimedLaps(grid, RaceTimes(), 0)),
              "7/2 1:12.500; 9/2 1:16.000; 7/3 1:15.250; 7/4 1:09.750; 7/5 1:10.000; ");
    // An entry without record takes both laps it bounds with it; a chart without result columns is all laps.
    TTimeList list = RaceTimes();
    // Dropping rider 7's entry at 2:25 removes his laps 2 and 3, which that entry ends and begins.
    list[2].Record.reset();
    // Copies only the place and lap columns 1 to 5, so the chart has no result columns.
    TStringGrid laps(6, 4);
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 4; ++r)
            laps.SetCell(c, r, grid.Cell(c, r));
    // Rider 9 keeps both laps and rider 7 keeps laps 1, 4 and 5.
    EXPECT_EQ(show(TimedLaps(laps, list, kStart)),
              "7/1 1:12.500; 9/1 1:15.000; 9/2 1:16.000; 7/4 1:09.750; 7/5 1:10.000; ");
}
