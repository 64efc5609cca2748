/*
 * Takes an id from the shared recorder when constructed and logs each outcome under it, leaving
 * the impact style empty.
 */
#include "platform/haptics/NotificationFeedbackGenerator.hpp"

namespace platform::haptics {

NotificationFeedbackGenerator::NotificationFeedbackGenerator()
    : id_(HapticRecorder::shared().newGeneratorId()) {}

void NotificationFeedbackGenerator::notificationOccurred(FeedbackType type) {
    HapticRecorder::shared().record({HapticKind::notification, type, std::nullopt, id_});
}

}  // namespace platform::haptics
