#pragma once

#include <mutex>
#include <vector>

#include "platform/analytics/AnalyticsClient.hpp"

namespace platform::analytics {

// Keeps every call, for tests.
class RecordingAnalyticsClient final : public AnalyticsClient {
public:
    struct Call {
        enum class Kind { identify, track } kind;
        std::string eventType;                 // empty for identify
        std::optional<Properties> properties;  // user properties for identify
        bool operator==(const Call&) const = default;
    };

    void identify(const Properties& userProperties) override;
    void track(const std::string& eventType, const std::optional<Properties>& eventProperties) override;
    std::vector<Call> calls() const;
    // Only the tracked events.
    std::vector<Call> events() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

}  // namespace platform::analytics
