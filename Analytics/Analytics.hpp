#pragma once

#include <memory>
#include <vector>

#include "Analytics/AnalyticEvents.hpp"
#include "platform/analytics/AnalyticsClient.hpp"
#include "platform/combine/ObservableObject.hpp"

namespace ovrix {

// Sends the framework's usage events, with its version, to the product-analytics client. The client
// sends nothing unless the host configured analytics; nothing comes back to the capture flow.
// Callable from any thread.
class Analytics : public platform::ObservableObject {
public:
    // Uses the platform's default client and identifies with {"version": "1.1.9"}.
    Analytics();
    explicit Analytics(std::shared_ptr<platform::analytics::AnalyticsClient> client);

    // The event with no property map at all.
    void track(AnalyticEvents event);
    // The event with a map of the properties; "sdkVersion" is added after each property, so it is
    // present exactly when at least one property was given.
    void track(AnalyticEvents event, const std::vector<AnalyticProperties>& properties);

    // One wrapper made on first use, for design-time previews.
    static Analytics& preview();

private:
    std::shared_ptr<platform::analytics::AnalyticsClient> analyticsClient_;
};

}  // namespace ovrix
