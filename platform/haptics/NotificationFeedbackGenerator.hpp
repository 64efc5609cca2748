#pragma once

#include <cstdint>

#include "platform/haptics/HapticRecorder.hpp"

namespace platform::haptics {

// The haptic of an outcome: success, warning or error.
class NotificationFeedbackGenerator {
public:
    using FeedbackType = NotificationFeedbackType;

    NotificationFeedbackGenerator();
    void prepare() {}
    void notificationOccurred(FeedbackType type);

private:
    std::uint64_t id_;
};

}  // namespace platform::haptics
