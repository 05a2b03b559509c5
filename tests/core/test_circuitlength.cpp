/*
 * Tests ParseCircuitLength, which takes only an optional sign followed by decimal digits that fit
 * in a qint32. Any other text gives no value, including spaces, separators, hex forms, other
 * scripts and out-of-range numbers.
 */
#include "timing/CircuitLength.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ParseCircuitLength, PlainDecimalIntegersOnly) {
    struct Case {
        QString text;
        std::optional<qint32> expected;
    } cases[] = {
        {"1250", 1250},
        {"0", 0},
        {"-5", -5},
        {"+12", 12},
        {"00042", 42},
        {"2147483647", std::numeric_limits<qint32>::max()},
        {"-2147483648", std::numeric_limits<qint32>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"1 2", std::nullopt},
        {"1.5", std::nullopt},
        {"1,5", std::nullopt},
        {"--5", std::nullopt},
        {"0x1A", std::nullopt},
        {"$1A", std::nullopt},
        {"١٢", std::nullopt}, // digits of another script are not decimal digits here
    };
    // Each case's text goes with its failure message, so a failure names the input that caused it.
    // The two qint32 bounds and the values one past them pin the accepted range exactly.
    for (const auto& c : cases)
        EXPECT_EQ(ParseCircuitLength(c.text), c.expected) << c.text.toStdString();
}
