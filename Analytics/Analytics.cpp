/*
 * Forwards events to the analytics client, after identifying once per wrapper with the framework
 * version at construction.
 */
#include "Analytics/Analytics.hpp"

#include "Analytics/Version.hpp"

namespace ovrix {

Analytics::Analytics() : Analytics(platform::analytics::AnalyticsClient::makeDefault()) {}

// The client must not be null, as the body calls it at once.
Analytics::Analytics(std::shared_ptr<platform::analytics::AnalyticsClient> client)
    : analyticsClient_(std::move(client)) {
    analyticsClient_->identify({{"version", Version::current.semanticVersionNumber()}});
}

// Passes no map, whereas the overload below passes an empty one for an empty list.
void Analytics::track(AnalyticEvents event) { analyticsClient_->track(std::string(rawValue(event)), std::nullopt); }

void Analytics::track(AnalyticEvents event, const std::vector<AnalyticProperties>& properties) {
    platform::analytics::Properties map;
    for (const auto& property : properties) {
        map[property.rawValue()] = property.value();
        // Set after the property, so a property keyed "sdkVersion" cannot replace the framework's
        // version.
        map["sdkVersion"] = Version::current.semanticVersionNumber();
    }
    analyticsClient_->track(std::string(rawValue(event)), map);
}

Analytics& Analytics::preview() {
    static Analytics instance(std::make_shared<platform::analytics::SilentAnalyticsClient>());
    return instance;
}

}  // namespace ovrix
