#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace platform::device {

// The system's idle timer: while disabled, the screen neither dims nor locks (a window host inhibits
// the screensaver). Call it on the main thread. Without an installed timer, a plain flag is kept.
class IdleTimer {
public:
    virtual ~IdleTimer() = default;
    virtual void setIdleTimerDisabled(bool disabled) = 0;
    virtual bool isIdleTimerDisabled() const = 0;

    // The installed timer, or the process's plain flag.
    static std::shared_ptr<IdleTimer> shared();
    // Thread-safe; null restores the plain flag.
    static void install(std::shared_ptr<IdleTimer> timer);
};

// Keeps every call, for tests.
class RecordingIdleTimer final : public IdleTimer {
public:
    void setIdleTimerDisabled(bool disabled) override;
    bool isIdleTimerDisabled() const override;
    std::vector<bool> calls() const;

private:
    mutable std::mutex mutex_;
    std::vector<bool> calls_;
};

}  // namespace platform::device
