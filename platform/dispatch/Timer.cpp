/*
 * Runs a block on the main run loop at deadlines kept by a Clock. The scheduled work calls
 * fired(), which posts tickOnMain() to the main loop and, for a repeating timer, arms the next
 * deadline. The atomic flag is checked again at each stage, while the mutex guards the clock and
 * the id of the pending work.
 */
#include "platform/dispatch/Timer.hpp"

#include "platform/dispatch/RunLoop.hpp"

#include <algorithm>

namespace platform {

namespace {
// Also keeps the divisor in fired() above zero.
constexpr Duration shortestInterval = std::chrono::microseconds(100);
}

std::shared_ptr<Timer> Timer::scheduledTimer(TimeInterval interval, bool repeats,
                                             std::function<void(Timer&)> block) {
    auto timer = std::make_shared<Timer>(std::max(durationFrom(interval), shortestInterval), repeats,
                                         std::move(block));
    auto clock = Clock::current();
    {
        std::lock_guard lock(timer->mutex_);
        timer->clock_ = clock;
    }
    timer->arm(clock->now() + timer->interval_);
    return timer;
}

Timer::Timer(Duration interval, bool repeats, std::function<void(Timer&)> block)
    : interval_(interval), repeats_(repeats), block_(std::move(block)) {}

TimeInterval Timer::timeInterval() const { return secondsOf(interval_); }

void Timer::arm(TimePoint deadline) {
    std::lock_guard lock(mutex_);
    auto clock = clock_.lock();
    if (!clock || !valid_.load()) return;
    // The scheduled work owns the timer: that is what keeps a scheduled timer alive.
    scheduled_ = clock->schedule(deadline, [self = shared_from_this(), deadline] { self->fired(deadline); });
}

void Timer::fired(TimePoint deadline) {
    if (!valid_.load()) return;
    RunLoop::main().post([self = shared_from_this()] { self->tickOnMain(); });
    if (!repeats_) return;
    TimePoint next = deadline + interval_;
    if (auto clock = clock_.lock()) {
        const TimePoint now = clock->now();
        // Skips missed ticks in phase: with interval 10, next 110 and now 135, 25 / 10 + 1 = 3
        // intervals lead to 140.
        if (next <= now) next += ((now - next) / interval_ + 1) * interval_;
    }
    arm(next);
}

void Timer::tickOnMain() {
    if (!valid_.load()) return;
    block_(*this);
    if (!repeats_) valid_.store(false);
}

void Timer::invalidate() {
    // Cleared before the lock is taken: a later arm() sees it and schedules nothing, and an
    // earlier one has left its id to cancel.
    valid_.store(false);
    std::shared_ptr<Clock> clock;
    Clock::WorkId scheduled;
    {
        std::lock_guard lock(mutex_);
        clock = clock_.lock();
        scheduled = scheduled_;
        scheduled_ = 0;
    }
    if (clock && scheduled != 0) clock->cancel(scheduled);
}

}  // namespace platform
