/*
 * Keeps one process-wide list of played haptics and hands out the ids that tell generators apart,
 * both guarded by the same mutex.
 */
#include "platform/haptics/HapticRecorder.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::haptics {

namespace {

bool loggingEnabled() {
    // Read once, on the first haptic recorded: changing the variable later has no effect in this
    // process.
    static const bool enabled = [] {
        const char* value = std::getenv("OVRIX_HAPTICS_LOG");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

const char* kindName(HapticKind kind) {
    switch (kind) {
        case HapticKind::selection: return "selection";
        case HapticKind::notification: return "notification";
        case HapticKind::impact: return "impact";
    }
    return "?";
}

}  // namespace

HapticRecorder& HapticRecorder::shared() {
    static HapticRecorder recorder;
    return recorder;
}

void HapticRecorder::record(HapticEvent event) {
    // Printed before the lock is taken, so output holds up no other thread, but lines may come in
    // another order than the events.
    if (loggingEnabled()) std::fprintf(stderr, "haptic: %s\n", kindName(event.kind));
    std::lock_guard lock(mutex_);
    events_.push_back(event);
}

std::vector<HapticEvent> HapticRecorder::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

// Ids count on: generators made afterwards still get new ones.
void HapticRecorder::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

std::uint64_t HapticRecorder::newGeneratorId() {
    std::lock_guard lock(mutex_);
    return nextGenerator_++;
}

}  // namespace platform::haptics
