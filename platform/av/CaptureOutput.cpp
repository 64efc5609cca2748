/*
 * Finds an output's live connections: connections() promotes the weak references under the mutex,
 * leaving out expired ones, and connection() searches that snapshot after the mutex is released.
 */
#include "platform/av/CaptureOutput.hpp"

namespace platform::av {

std::shared_ptr<CaptureConnection> CaptureOutput::connection(MediaType mediaType) const {
    for (const auto& connection : connections()) {
        if (connection->mediaType() == mediaType) return connection;
    }
    return nullptr;
}

std::vector<std::shared_ptr<CaptureConnection>> CaptureOutput::connections() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<CaptureConnection>> out;
    for (const auto& weak : connections_) {
        if (auto connection = weak.lock()) out.push_back(std::move(connection));
    }
    return out;
}

}  // namespace platform::av
