/*
 * Checks conversion between dates and packed DOS date and time pairs, and the helpers for timeval
 * and timespec. Expected dates are built in UTC, so results don't depend on the machine's zone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "Zip/DOSDateTime.hpp"

namespace ovrix {
namespace {

platform::Date utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return platform::Date::fromTimeIntervalSince1970(static_cast<double>(timegm(&fields)));
}

struct DOSCase {
    platform::Date date;
    std::uint16_t dosDate;
    std::uint16_t dosTime;
};

class DOSDateTimeTests : public ::testing::TestWithParam<DOSCase> {};

TEST_P(DOSDateTimeTests, convertsInUTCWithTheYearClamped) {
    // The local zone plays no part.
    setenv("TZ", "America/Los_Angeles", 1);
    // The C library picks up the changed TZ here; the second call does the same after the variable
    // is removed.
    tzset();
    const DOSCase& c = GetParam();
    EXPECT_EQ(fileModificationDateTime(c.date), (DOSDateTime{c.dosDate, c.dosTime}));
    unsetenv("TZ");
    tzset();
}

// For the first case, 43 * 512 + 6 * 32 + 15 = 22223 and 14 * 2048 + 30 * 32 + 23 = 29655. Years
// before 1980 become 1980, and 2150 becomes 2099.
INSTANTIATE_TEST_SUITE_P(
    Dates, DOSDateTimeTests,
    ::testing::Values(DOSCase{utc(2023, 6, 15, 14, 30, 47), 22223, 29655},
                      DOSCase{utc(1975, 3, 10, 8, 0, 0), 106, 8 * 2048},
                      DOSCase{utc(2150, 1, 1, 0, 0, 0), 1 + 32 + 119 * 512, 0},
                      DOSCase{utc(2000, 1, 1, 10, 0, 59), 1 + 32 + 20 * 512, 10 * 2048 + 29}));

TEST(DOSDateTimeTests, pairsTurnBackIntoDatesWithNormalisedFields) {
    EXPECT_EQ(dateFromDOSDateTime({22223, 29655}), utc(2023, 6, 15, 14, 30, 46));
    // Month 0 of 1980 is December 1979, and its day 0 is November 30.
    EXPECT_EQ(dateFromDOSDateTime({0, 0}), utc(1979, 11, 30, 0, 0, 0));
    EXPECT_EQ(dateFromDOSDateTime({33, 0}).timeIntervalSince1970(), 315532800.0);
}

TEST(DOSDateTimeTests, timeValuesTruncateTowardZero) {
    const timeval positive = makeTimeval(1.25);
    EXPECT_EQ(positive.tv_sec, 1);
    EXPECT_EQ(positive.tv_usec, 250000);
    const timeval negative = makeTimeval(-1.5);
    // Both parts carry the sign; rounding down would give -2 and 500000.
    EXPECT_EQ(negative.tv_sec, -1);
    EXPECT_EQ(negative.tv_usec, -500000);
    EXPECT_EQ(dateFromTimespec(timespec{0, 500000000}).timeIntervalSince1970(), 0.5);
}

}  // namespace
}  // namespace ovrix
