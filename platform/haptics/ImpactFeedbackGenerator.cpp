/*
 * Takes an id from the shared recorder when constructed and logs each impact under it, with the
 * generator's style.
 */
#include "platform/haptics/ImpactFeedbackGenerator.hpp"

namespace platform::haptics {

ImpactFeedbackGenerator::ImpactFeedbackGenerator(FeedbackStyle style)
    : style_(style), id_(HapticRecorder::shared().newGeneratorId()) {}

void ImpactFeedbackGenerator::impactOccurred() {
    HapticRecorder::shared().record({HapticKind::impact, std::nullopt, style_, id_});
}

}  // namespace platform::haptics
