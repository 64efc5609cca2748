#include "platform/foundation/Date.hpp"
#include "platform/foundation/ProcessInfo.hpp"
#include "platform/foundation/UUID.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>

namespace {

using platform::Date;
using platform::UUID;

TEST(UUID, ThirtySixUpperCaseCharactersAndRoundTrip) {
    UUID first, second;
    std::string text = first.uuidString();
    EXPECT_TRUE(std::regex_match(text, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << text;
    EXPECT_NE(first, second);
    EXPECT_EQ(UUID::fromString(text), first);
    EXPECT_EQ(UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")->uuidString(),
              "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_FALSE(UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5"));
    EXPECT_FALSE(UUID::fromString("E621E1F8xC36C-495A-93FC-0C247A3E6E5F"));
}

TEST(Date, MillisecondsRoundHalvesAwayFromZero) {
    struct Case {
        double seconds;
        int64_t milliseconds;
    };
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
