#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/analytics/AnalyticsClient.hpp"
#include "platform/analytics/AnalyticsConfiguration.hpp"

namespace platform::analytics {

// Sends events in batches as JSON over HTTP(S) with libcurl, from a thread of its own:
//
//   POST <endpoint>   Content-Type: application/json
//   {"api_key": "...", "events": [{"event_type": "capture_status", "device_id": "...",
//     "insert_id": "<uuid>", "time": <ms since 1970>, "event_properties": {...}}, ...]}
//
// identify() becomes an event of type "$identify" with "user_properties". A batch that cannot be
// delivered is dropped (logged without the key); usage data is not worth retrying forever.
class HTTPAnalyticsClient final : public AnalyticsClient {
public:
    explicit HTTPAnalyticsClient(AnalyticsConfiguration configuration);
    // Sends what is still queued, then ends the thread.
    ~HTTPAnalyticsClient() override;

    void identify(const Properties& userProperties) override;
    void track(const std::string& eventType, const std::optional<Properties>& eventProperties) override;
    // Sends everything queued so far and waits until it has been handed to the server.
    void flush();

    // Batches the server accepted (2xx) and batches that failed.
    std::uint64_t deliveredBatches() const;
    std::uint64_t failedBatches() const;

private:
    void enqueue(std::string eventJson);
    void run();
    bool send(const std::string& body);

    const AnalyticsConfiguration configuration_;
    const std::string deviceId_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable sent_;
    std::deque<std::string> queue_;
    std::uint64_t enqueued_ = 0;
    std::uint64_t handled_ = 0;
    std::uint64_t flushUpTo_ = 0;
    std::uint64_t delivered_ = 0;
    std::uint64_t failed_ = 0;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace platform::analytics
