/*
 * Checks the version texts, the lookup of events by raw value, and the calls that Analytics makes
 * on its client. A recording client keeps the calls in order, so one comparison covers their
 * number, order and properties.
 */
#include <gtest/gtest.h>

#include "Analytics/Analytics.hpp"
#include "Analytics/Version.hpp"
#include "testing/doubles/RecordingAnalyticsClient.hpp"

using namespace ovrix;
using platform::analytics::Properties;
using Call = platform::analytics::RecordingAnalyticsClient::Call;

TEST(Version, Texts) {
    EXPECT_EQ(Version::current.semanticVersionNumber(), "1.1.9");
    EXPECT_EQ(Version::current.buildNumber(), "61");
    EXPECT_EQ(Version::current.description(), "1.1.9 (61)");
    EXPECT_EQ(OVRIX_VERSION_STRING, Version::current.semanticVersionNumber());
    // Four different numbers show which goes where: the first three are joined by dots, the last
    // is the build number. The two-digit 10 must come out whole.
    const Version other{2, 0, 10, 7};
    EXPECT_EQ(other.semanticVersionNumber(), "2.0.10");
    EXPECT_EQ(other.buildNumber(), "7");
    EXPECT_EQ(other.description(), "2.0.10 (7)");
}

TEST(AnalyticEvents, RawValuesAreCaseSensitive) {
    EXPECT_EQ(analyticEventsFromRawValue("capture_status"), AnalyticEvents::captureStatus);
    EXPECT_EQ(analyticEventsFromRawValue("capture_closed"), AnalyticEvents::captureClosed);
    EXPECT_EQ(analyticEventsFromRawValue("Capture_Status"), std::nullopt);
    EXPECT_EQ(analyticEventsFromRawValue(""), std::nullopt);
}

// The identify call is expected before the first track call, though the test asks only for
// tracking. A map with entries gains sdkVersion, an empty map stays empty, and a call without a
// map is passed on without one.
TEST(Analytics, IdentifiesWithTheVersionAndAddsItToEveryPropertyMap) {
    auto client = std::make_shared<platform::analytics::RecordingAnalyticsClient>();
    Analytics analytics(client);
    analytics.track(AnalyticEvents::captureStatus, {AnalyticProperties::status("recording")});
    analytics.track(AnalyticEvents::captureClosed, {});
    analytics.track(AnalyticEvents::captureClosed);
    // The same key is given twice; the later value, finished, is the one that must arrive.
    analytics.track(AnalyticEvents::captureStatus,
                    {AnalyticProperties::status("idle"), AnalyticProperties::status("finished")});
    EXPECT_EQ(client->calls(),
              (std::vector<Call>{
                  {Call::Kind::identify, "", Properties{{"version", "1.1.9"}}},
                  {Call::Kind::track, "capture_status", Properties{{"status", "recording"}, {"sdkVersion", "1.1.9"}}},
                  {Call::Kind::track, "capture_closed", Properties{}},
                  {Call::Kind::track, "capture_closed", std::nullopt},
                  {Call::Kind::track, "capture_status", Properties{{"status", "finished"}, {"sdkVersion", "1.1.9"}}},
              }));
}
