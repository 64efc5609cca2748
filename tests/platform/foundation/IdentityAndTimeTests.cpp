/*
 * Checks the text form and parsing of UUIDs, the conversion of dates between seconds and whole
 * milliseconds, and the lookup of environment variables. The tests share no fixture. The last one
 * changes the environment of the whole process, so it prepares both of its variables before the
 * lookups and removes the one it set at the end.
 */
#include "platform/foundation/Date.hpp"
#include "platform/foundation/ProcessInfo.hpp"
#include "platform/foundation/UUID.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using platform::Date;
using platform::UUID;

TEST(UUID, ThirtySixUpperCaseCharactersAndRoundTrip) {
    UUID first, second;
    std::string text = first.uuidString();
    ASSERT_EQ(text.size(), 36u);
    for (size_t i = 0; i < text.size(); ++i) {
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        bool upperHex = (text[i] >= '0' && text[i] <= '9') || (text[i] >= 'A' && text[i] <= 'F');
        EXPECT_TRUE(hyphen ? text[i] == '-' : upperHex) << text;
    }
    EXPECT_EQ(text[14], '4') << text;                                 // version 4
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);  // variant
    EXPECT_NE(first, second);
    EXPECT_EQ(UUID::fromString(text), first);
    // Lower-case input is accepted, but the text given back is upper case, so comparing texts
    // needs this normalized form.
    EXPECT_EQ(UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")->uuidString(),
              "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // The first text is one digit short, the second has the full length but an "x" where a hyphen
    // belongs; both give no UUID.
    EXPECT_FALSE(UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5"));
    EXPECT_FALSE(UUID::fromString("E621E1F8xC36C-495A-93FC-0C247A3E6E5F"));
}

TEST(Date, MillisecondsRoundHalvesAwayFromZero) {
    struct Case {
        double seconds;
        int64_t milliseconds;
    };
    // 0.0625 s is 62.5 ms and exact in binary, so it is a true half and goes to 63. 1.0004 s is
    // 1000.4 ms and goes down. Values beyond int64_t stop at its limits, and NaN becomes 0.
    const Case cases[] = {{0.0625, 63}, {-0.0625, -63}, {1.0004, 1000}, {1700000000.123, 1700000000123},
                          {0, 0}, {1e300, INT64_MAX}, {-1e300, INT64_MIN}, {std::nan(""), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Date::fromTimeIntervalSince1970(c.seconds).millisecondsSince1970(), c.milliseconds)
            << c.seconds;
    }
    EXPECT_EQ(Date::fromMillisecondsSince1970(1500).timeIntervalSince1970(), 1.5);
    EXPECT_EQ(Date::fromTimeIntervalSince1970(978307200).timeIntervalSinceReferenceDate(), 0);
    EXPECT_LT(Date::fromTimeIntervalSince1970(0), Date::now());
}

TEST(ProcessInfo, EnvironmentValuesTellEmptyFromAbsent) {
    ::setenv("OVRIX_TEST_EMPTY", "", 1);
    ::unsetenv("OVRIX_TEST_ABSENT");
    EXPECT_EQ(platform::ProcessInfo::environmentValue("OVRIX_TEST_EMPTY"), "");
    EXPECT_FALSE(platform::ProcessInfo::environmentValue("OVRIX_TEST_ABSENT"));
    EXPECT_EQ(platform::ProcessInfo::environment().at("OVRIX_TEST_EMPTY"), "");
    EXPECT_NE(platform::ProcessInfo::globallyUniqueString(), platform::ProcessInfo::globallyUniqueString());
    ::unsetenv("OVRIX_TEST_EMPTY");
}

}  // namespace
