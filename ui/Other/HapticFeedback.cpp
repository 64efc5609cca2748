/*
 * Maps the framework's button and level events to haptic descriptions and plays each through the
 * matching platform generator.
 */
#include "ui/Other/HapticFeedback.hpp"

#include "platform/haptics/SelectionFeedbackGenerator.hpp"

namespace ovrix {

namespace haptics = platform::haptics;

void HapticFeedback::button() { play(HapticFeedbackType::selection()); }

void HapticFeedback::level() { play(HapticFeedbackType::notification(haptics::NotificationFeedbackType::success)); }

void HapticFeedback::play(const HapticFeedbackType& type) {
    // Only the payload that belongs to the kind is read; the other is just value-initialised, as
    // impactStyle is when level() plays its notification.
    switch (type.kind) {
        case HapticFeedbackType::Kind::notification:
            haptics::NotificationFeedbackGenerator().notificationOccurred(type.notificationType);
            break;
        case HapticFeedbackType::Kind::impact:
            haptics::ImpactFeedbackGenerator(type.impactStyle).impactOccurred();
            break;
        case HapticFeedbackType::Kind::selection:
            haptics::SelectionFeedbackGenerator().selectionChanged();
            break;
    }
}

}  // namespace ovrix
