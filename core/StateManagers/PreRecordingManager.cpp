/*
 * Counts down on ticks that keep arriving whatever the state; tick() ignores them unless the step
 * is running. The sink holds the manager weakly, because the manager stores that subscription and
 * would otherwise keep itself alive.
 */
#include "core/StateManagers/PreRecordingManager.hpp"

namespace ovrix {

PreRecordingManager::PreRecordingManager() = default;

std::shared_ptr<PreRecordingManager> PreRecordingManager::create() {
    std::shared_ptr<PreRecordingManager> manager(new PreRecordingManager());
    manager->recordingStateCancellable_ = manager->countdownTimer_.sink([weak = manager->weak_from_this()] {
        if (auto self = weak.lock()) self->tick();
    });
    return manager;
}

void PreRecordingManager::tick() {
    if (state_.get() != OvrixState::running) return;
    if (countDown_.get() == 0) {
        stop();
    } else {
        countDown_.set(countDown_.get() - 1);
    }
}

void PreRecordingManager::start() {
    // Count first, so an observer told of running already reads 4.
    countDown_.set(startTime);
    state_.set(OvrixState::running);
}

void PreRecordingManager::stop() { state_.set(OvrixState::finished); }

}  // namespace ovrix
