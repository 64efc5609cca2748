/*
 * Builds the analytics settings from two environment variables, or returns nothing when analytics
 * should stay off.
 */
#include "platform/analytics/AnalyticsConfiguration.hpp"

#include "platform/foundation/DesignTimePreview.hpp"
#include "platform/foundation/ProcessInfo.hpp"

namespace platform::analytics {

std::optional<AnalyticsConfiguration> AnalyticsConfiguration::fromEnvironment() {
    if (DesignTimePreview::isOn()) return std::nullopt;
    const auto key = ProcessInfo::environmentValue("OVRIX_ANALYTICS_API_KEY");
    const auto endpoint = ProcessInfo::environmentValue("OVRIX_ANALYTICS_ENDPOINT");
    if (!key || key->empty() || !endpoint || endpoint->empty()) return std::nullopt;
    // Only the key and endpoint are filled in; batching keeps its defaults of 30 events or 30
    // seconds.
    AnalyticsConfiguration configuration;
    configuration.apiKey = *key;
    configuration.endpoint = *endpoint;
    return configuration;
}

}  // namespace platform::analytics
