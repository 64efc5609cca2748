#pragma once

#include "platform/haptics/ImpactFeedbackGenerator.hpp"
#include "platform/haptics/NotificationFeedbackGenerator.hpp"

namespace ovrix {

// A haptic to play: a notification of a type, an impact of a style, or a selection tick.
struct HapticFeedbackType {
    enum class Kind { notification, impact, selection };

    static HapticFeedbackType notification(platform::haptics::NotificationFeedbackType type) {
        return {Kind::notification, type, {}};
    }
    static HapticFeedbackType impact(platform::haptics::ImpactFeedbackStyle style) { return {Kind::impact, {}, style}; }
    static HapticFeedbackType selection() { return {Kind::selection, {}, {}}; }

    Kind kind;
    platform::haptics::NotificationFeedbackType notificationType;
    platform::haptics::ImpactFeedbackStyle impactStyle;
};

// The framework's two haptics. Each call makes a generator, fires it once and lets it go.
class HapticFeedback {
public:
    HapticFeedback() = delete;

    // The selection tick, at the start of a button's action.
    static void button();
    // The success notification, when the phone is found level.
    static void level();

private:
    static void play(const HapticFeedbackType& type);
};

}  // namespace ovrix
