/*
 * Runs the recording countdown. The tick handler is attached once at creation, while start() and
 * stop() connect and disconnect the timer that feeds it. Reaching zero goes through the same
 * stop() as an outside call.
 */
#include "core/StateManagers/RecordingManager.hpp"

namespace ovrix {

RecordingManager::RecordingManager() = default;

std::shared_ptr<RecordingManager> RecordingManager::create() {
    std::shared_ptr<RecordingManager> manager(new RecordingManager());
    manager->recordingStateCancellable_ = manager->countdownTimer_.sink([weak = manager->weak_from_this()] {
        if (auto self = weak.lock()) self->tick();
    });
    return manager;
}

RecordingManager::~RecordingManager() {
    if (countdownTimerCancellable_) countdownTimerCancellable_->cancel();
}

void RecordingManager::tick() {
    if (state_.get() != OvrixState::running) return;
    // A count set to zero or below through setCountDown() ends the step on the next tick.
    if (countDown_.get() > 0) {
        countDown_.set(countDown_.get() - 1);
    } else {
        stop();
    }
}

void RecordingManager::start() {
    countDown_.set(startCount);
    if (countdownTimerCancellable_) countdownTimerCancellable_->cancel();
    // Connected after the reset, so the first tick counts down from 11.
    countdownTimerCancellable_ = countdownTimer_.connect();
    state_.set(OvrixState::running);
}

void RecordingManager::stop() {
    if (countdownTimerCancellable_) countdownTimerCancellable_->cancel();
    countdownTimerCancellable_.reset();
    state_.set(OvrixState::finished);
}

}  // namespace ovrix
