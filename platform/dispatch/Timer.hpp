#pragma once

#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Export.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// A one-shot or repeating timer on the main run loop (there is one loop mode, so "default" and
// "common" modes are the same here). The loop keeps a scheduled timer alive until it is invalidated
// or, for a one-shot timer, until it has fired. A repeating timer keeps its phase: it fires at
// start + k × interval and skips ticks it missed rather than bunching them.
class OVRIX_API Timer : public std::enable_shared_from_this<Timer> {
public:
    // Intervals below 0.1 ms are raised to 0.1 ms, so a repeating timer cannot spin.
    static std::shared_ptr<Timer> scheduledTimer(TimeInterval interval, bool repeats,
                                                 std::function<void(Timer&)> block);

    // Thread-safe; after it returns the block is not called again (a tick already queued is dropped).
    void invalidate();
    bool isValid() const { return valid_.load(); }
    TimeInterval timeInterval() const;

    Timer(Duration interval, bool repeats, std::function<void(Timer&)> block);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

private:
    void arm(TimePoint deadline);
    void fired(TimePoint deadline);
    void tickOnMain();

    const Duration interval_;
    const bool repeats_;
    const std::function<void(Timer&)> block_;
    std::atomic<bool> valid_{true};
    std::mutex mutex_;
    std::weak_ptr<Clock> clock_;
    Clock::WorkId scheduled_ = 0;
};

}  // namespace platform
