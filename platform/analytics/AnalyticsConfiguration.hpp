#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform::analytics {

// Where and how usage events are sent. Both the key and the endpoint are settings, never built in.
struct AnalyticsConfiguration {
    std::string apiKey;
    std::string endpoint;         // an http:// or https:// URL that accepts a JSON POST
    std::size_t flushQueueSize = 30;  // send once this many events wait
    double flushIntervalSeconds = 30;  // or once the oldest has waited this long

    // From OVRIX_ANALYTICS_API_KEY and OVRIX_ANALYTICS_ENDPOINT; nothing unless both are set and not
    // empty, and nothing in design-time preview mode (DesignTimePreview).
    static std::optional<AnalyticsConfiguration> fromEnvironment();
};

}  // namespace platform::analytics
