/*
 * Keeps the session's category, options, active flag and configuration count behind one mutex. A
 * failure reason stored in advance makes the next matching call throw and leave the setting as it
 * was. Category and activation have separate reasons, so one does not trip the other.
 */
#include "platform/av/AudioSession.hpp"

#include "platform/foundation/Error.hpp"

namespace platform::av {

std::string_view describe(AudioSessionError error) {
    switch (error) {
        case AudioSessionError::categoryRefused: return "The audio session refused the category";
        case AudioSessionError::activationRefused: return "The audio session could not be activated";
    }
    // Reached only by a value outside the enumerators.
    return "Audio session error";
}

AudioSession& AudioSession::sharedInstance() {
    static AudioSession session;
    return session;
}

void AudioSession::setCategory(AudioSessionCategory category, AudioSessionCategoryOptions options) {
    std::unique_lock lock(mutex_);
    ++configurations_;
    // exchange() empties the stored reason as it reads it, so one injected failure refuses one
    // call and the next succeeds.
    if (auto reason = std::exchange(categoryFailure_, std::nullopt)) {
        // The reason is a local value by now, so the error can be raised without holding the
        // mutex.
        lock.unlock();
        raise(AudioSessionError::categoryRefused, *reason);
    }
    category_ = category;
    options_ = options;
}

void AudioSession::setActive(bool active) {
    std::unique_lock lock(mutex_);
    if (auto reason = std::exchange(activationFailure_, std::nullopt)) {
        lock.unlock();
        raise(AudioSessionError::activationRefused, *reason);
    }
    active_ = active;
}

AudioSessionCategory AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

AudioSessionCategoryOptions AudioSession::categoryOptions() const {
    std::lock_guard lock(mutex_);
    return options_;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

int AudioSession::configurationCount() const {
    std::lock_guard lock(mutex_);
    return configurations_;
}

void AudioSession::failNextSetCategory(std::string reason) {
    std::lock_guard lock(mutex_);
    categoryFailure_ = std::move(reason);
}

void AudioSession::failNextSetActive(std::string reason) {
    std::lock_guard lock(mutex_);
    activationFailure_ = std::move(reason);
}

// A pending injected failure is cleared as well, so it cannot surface in a later test.
void AudioSession::reset() {
    std::lock_guard lock(mutex_);
    category_ = AudioSessionCategory::soloAmbient;
    options_ = AudioSessionCategoryOptions::none;
    active_ = false;
    configurations_ = 0;
    categoryFailure_.reset();
    activationFailure_.reset();
}

}  // namespace platform::av
