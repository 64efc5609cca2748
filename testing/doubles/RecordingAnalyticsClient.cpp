/*
 * Appends identify and track calls to one list in arrival order, under a mutex, so that code under
 * test can report from one thread while a test reads on another. Readers get copies, which later
 * calls or a clear leave unchanged.
 */
#include "testing/doubles/RecordingAnalyticsClient.hpp"

namespace platform::analytics {

void RecordingAnalyticsClient::identify(const Properties& userProperties) {
    std::lock_guard lock(mutex_);
    // The kind, not the empty event type, marks an identify: a track call may carry an empty name
    // too.
    calls_.push_back({Call::Kind::identify, {}, userProperties});
}

void RecordingAnalyticsClient::track(const std::string& eventType, const std::optional<Properties>& eventProperties) {
    std::lock_guard lock(mutex_);
    calls_.push_back({Call::Kind::track, eventType, eventProperties});
}

std::vector<RecordingAnalyticsClient::Call> RecordingAnalyticsClient::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<RecordingAnalyticsClient::Call> RecordingAnalyticsClient::events() const {
    std::lock_guard lock(mutex_);
    std::vector<Call> events;
    for (const auto& call : calls_) {
        if (call.kind == Call::Kind::track) events.push_back(call);
    }
    return events;
}

void RecordingAnalyticsClient::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

}  // namespace platform::analytics
