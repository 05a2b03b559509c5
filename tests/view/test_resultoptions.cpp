// The result options dialog's own small rules, which need no display: what its spin edits read from their text and
// the label of its flag line.

#include "SpinEdit.h"
#include "Uistag.h"
#include "chart/Results.h"
#include "files/Settings.h"

#include <gtest/gtest.h>

namespace {
// Builds a settings record with only the three fields that StoreResultOptions writes or keeps.
TSettingsRec Options(qint32 flags, qint32 minLapPercent = 50, qint32 extraLaps = 0) {
    TSettingsRec settings;
    settings.ResultFlags = flags;
    settings.MinLapPercent = minLapPercent;
    settings.ExtraLaps = extraLaps;
    return settings;
}
} // namespace

TEST(ResultOptions, SpinValuesOutsideTheirRangeKeepTheOldSetting) {
    struct Case {
        QString percentText, extraText;
        qint32 percent, extra;
    } cases[] = {
        {"75", "-2", 75, -2},    {"101", "10", 40, 3}, {"abc", "", 0, -9},
        {" 100 ", "+9", 100, 9}, {"-1", "-10", 40, 3}, {"99999999999", "1.5", 0, -9},
    };
    // Text that does not parse as a whole int, such as "abc", "1.5" or "99999999999", gives the
    // fallback passed to SpinEditTextValue, which is then stored. Parsed values outside 0..100 or
    // -9..9 keep the old 40 or 3.
    for (const auto& c : cases) {
        TSettingsRec settings = Options(rfDetermineResult, 40, 3);
        StoreResultOptions(settings, ResultChecksFromFlags(rfMustHaveFinished), SpinEditTextValue(c.percentText, 0),
                           SpinEditTextValue(c.extraText, -9));
        EXPECT_EQ(settings.MinLapPercent, c.percent) << c.percentText.toStdString();
        EXPECT_EQ(settings.ExtraLaps, c.extra) << c.extraText.toStdString();
        // The flags are replaced whatever the spin text holds, so the starting rfDetermineResult
        // is gone.
        EXPECT_EQ(settings.ResultFlags, rfMustHaveFinished);
    }
}

TEST(ResultOptions, SpinEditClampsUnlessBothBoundsAreZero) {
    EXPECT_EQ(ClampSpinValue(150, 0, 100), 100);
    EXPECT_EQ(ClampSpinValue(-3, 0, 100), 0);
    EXPECT_EQ(ClampSpinValue(-12, -9, 9), -9);
    EXPECT_EQ(ClampSpinValue(5, -9, 9), 5);
    // With both bounds zero the value passes through unchanged, so 0..0 acts as no range at all.
    EXPECT_EQ(ClampSpinValue(1234, 0, 0), 1234);
}

TEST(ResultOptions, FlagLineLabelCountsFromOne) {
    EXPECT_EQ(FlagLineLabel(41), "Vlag gezet! Regel 42");
}
