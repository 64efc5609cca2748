/*
 * Gives out one idle timer for the process: the installed one, or else a built-in that just
 * remembers a flag. A later install() changes what shared() returns, while earlier callers keep
 * the object they hold.
 */
#include "platform/device/IdleTimer.hpp"

#include <atomic>

namespace platform::device {

namespace {

class FlagIdleTimer final : public IdleTimer {
public:
    void setIdleTimerDisabled(bool disabled) override { disabled_.store(disabled); }
    bool isIdleTimerDisabled() const override { return disabled_.load(); }

private:
    std::atomic<bool> disabled_{false};
};

std::mutex installedMutex;
std::shared_ptr<IdleTimer> installedTimer;

}  // namespace

std::shared_ptr<IdleTimer> IdleTimer::shared() {
    static const auto flag = std::make_shared<FlagIdleTimer>();
    std::lock_guard lock(installedMutex);
    // Installing null brings the built-in back, with the flag it last had.
    return installedTimer ? installedTimer : flag;
}

void IdleTimer::install(std::shared_ptr<IdleTimer> timer) {
    std::lock_guard lock(installedMutex);
    installedTimer = std::move(timer);
}

void RecordingIdleTimer::setIdleTimerDisabled(bool disabled) {
    std::lock_guard lock(mutex_);
    calls_.push_back(disabled);
}

bool RecordingIdleTimer::isIdleTimerDisabled() const {
    std::lock_guard lock(mutex_);
    // False before the first call; after true then false it is false, though calls() returns both.
    return !calls_.empty() && calls_.back();
}

std::vector<bool> RecordingIdleTimer::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace platform::device
