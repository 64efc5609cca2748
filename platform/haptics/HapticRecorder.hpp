#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::haptics {

enum class NotificationFeedbackType { success, warning, error };
enum class ImpactFeedbackStyle { light, medium, heavy, soft, rigid };

enum class HapticKind { selection, notification, impact };

// One haptic that a generator played. `generator` tells generators apart (two quick presses made
// with two generators give two ids).
struct HapticEvent {
    HapticKind kind;
    std::optional<NotificationFeedbackType> notification;
    std::optional<ImpactFeedbackStyle> impact;
    std::uint64_t generator = 0;

    bool operator==(const HapticEvent&) const = default;
};

// A desktop has no haptic hardware: every generator plays into this process-wide log, which tests read.
// Set OVRIX_HAPTICS_LOG=1 to also print each haptic on standard error.
class HapticRecorder {
public:
    static HapticRecorder& shared();

    void record(HapticEvent event);
    std::vector<HapticEvent> events() const;
    void clear();
    std::uint64_t newGeneratorId();

private:
    HapticRecorder() = default;

    mutable std::mutex mutex_;
    std::vector<HapticEvent> events_;
    std::uint64_t nextGenerator_ = 1;
};

}  // namespace platform::haptics
