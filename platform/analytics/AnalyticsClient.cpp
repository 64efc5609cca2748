/*
 * Chooses the analytics client: an installed one wins, then one configured by the environment,
 * then a silent one. The installed client is shared state behind a mutex.
 */
#include "platform/analytics/AnalyticsClient.hpp"

#include <mutex>

#include "platform/analytics/AnalyticsConfiguration.hpp"
#include "platform/analytics/HTTPAnalyticsClient.hpp"

namespace platform::analytics {

namespace {

std::mutex installedMutex;
std::shared_ptr<AnalyticsClient> installedClient;

}  // namespace

std::shared_ptr<AnalyticsClient> AnalyticsClient::makeDefault() {
    {
        std::lock_guard lock(installedMutex);
        if (installedClient) return installedClient;
    }
    // The lock is already released here. The new client is not stored, so each call that gets this
    // far builds another.
    if (auto configuration = AnalyticsConfiguration::fromEnvironment()) {
        return std::make_shared<HTTPAnalyticsClient>(std::move(*configuration));
    }
    return std::make_shared<SilentAnalyticsClient>();
}

void AnalyticsClient::install(std::shared_ptr<AnalyticsClient> client) {
    std::lock_guard lock(installedMutex);
    installedClient = std::move(client);
}

}  // namespace platform::analytics
