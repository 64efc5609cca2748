/*
 * Takes an id from the shared recorder when constructed and logs each selection change under it,
 * with no type or style.
 */
#include "platform/haptics/SelectionFeedbackGenerator.hpp"

#include "platform/haptics/HapticRecorder.hpp"

namespace platform::haptics {

SelectionFeedbackGenerator::SelectionFeedbackGenerator() : id_(HapticRecorder::shared().newGeneratorId()) {}

void SelectionFeedbackGenerator::selectionChanged() {
    HapticRecorder::shared().record({HapticKind::selection, std::nullopt, std::nullopt, id_});
}

}  // namespace platform::haptics
