/*
 * Checks the text a number formatter gives for integers and doubles, first with a minimum count of
 * integer digits, then in decimal style with fraction limits and en_US grouping. The settings are
 * made on the formatter before the calls that use them, and a double that is not finite gives no
 * text at all.
 */
#include "platform/foundation/NumberFormatter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using platform::Locale;
using platform::NumberFormatter;

TEST(NumberFormatter, MinimumIntegerDigitsPadWithoutCutting) {
    NumberFormatter formatter;
    formatter.minimumIntegerDigits = 6;
    struct Case {
        int64_t value;
        const char* text;
    };
    // The minimum counts digits only, so the minus sign comes on top of the six, and longer
    // numbers stay whole.
    const Case cases[] = {{1, "000001"}, {0, "000000"}, {999999, "999999"}, {1000000, "1000000"},
                          {-12, "-000012"}, {std::numeric_limits<int64_t>::min(), "-9223372036854775808"}};
    for (const auto& c : cases) EXPECT_EQ(formatter.string(c.value), c.text);
    EXPECT_EQ(formatter.string(42), "000042");
    EXPECT_EQ(formatter.string(2.5), "000002");  // whole numbers, halves to even
    EXPECT_EQ(formatter.string(3.5), "000004");
}

TEST(NumberFormatter, DecimalStyleFractionsGroupingAndNonFinite) {
    NumberFormatter formatter;
    formatter.setNumberStyle(NumberFormatter::Style::decimal);
    formatter.minimumFractionDigits = 1;
    formatter.maximumFractionDigits = 4;
    formatter.locale = Locale("en_US");
    struct Case {
        double value;
        const char* text;
    };
    // Neither 0.00005 nor 0.00015 is exact in binary. The first is stored slightly above the half
    // and goes up, the second slightly below and goes down, so both give 0.0001.
    const Case cases[] = {
        {100, "100.0"},       {1.0 / 30.0, "0.0333"}, {1600, "1,600.0"},     {1234567.5, "1,234,567.5"},
        {0.00005, "0.0001"},  {0.00015, "0.0001"},    {-2.25, "-2.25"},      {123.0, "123.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatter.string(c.value), c.text) << c.value;
    // Integers follow the fraction settings too, hence the ".0".
    EXPECT_EQ(formatter.string(int64_t{1600}), "1,600.0");
    EXPECT_FALSE(formatter.string(std::nan("")));
    EXPECT_FALSE(formatter.string(std::numeric_limits<double>::infinity()));
}

}  // namespace
