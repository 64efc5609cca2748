#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::analytics {

using Properties = std::map<std::string, std::string>;

// A product-analytics client: identify the user with properties, track events with optional
// properties. Calls come from any thread; nothing comes back to the caller.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void identify(const Properties& userProperties) = 0;
    // No properties (std::nullopt) is not the same as an empty map.
    virtual void track(const std::string& eventType, const std::optional<Properties>& eventProperties) = 0;

    // The client the framework uses: the installed one if a host or test installed one; else an
    // HTTP client when the environment configures one (and this is not a design-time preview); else
    // a client that sends nothing.
    static std::shared_ptr<AnalyticsClient> makeDefault();
    // Thread-safe; null uninstalls.
    static void install(std::shared_ptr<AnalyticsClient> client);
};

// Drops everything.
class SilentAnalyticsClient final : public AnalyticsClient {
public:
    void identify(const Properties&) override {}
    void track(const std::string&, const std::optional<Properties>&) override {}
};

}  // namespace platform::analytics
