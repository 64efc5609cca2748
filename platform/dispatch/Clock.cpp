/*
 * Converts between seconds in a double and whole nanoseconds, and keeps the process-wide clock
 * slot behind one mutex; an empty slot stands for the real clock.
 */
#include "platform/dispatch/Clock.hpp"

#include "platform/dispatch/RealClock.hpp"

#include <cmath>
#include <mutex>

namespace platform {

namespace {
// A quarter of the range: far enough for "never", safe to add to any time point we produce.
constexpr Duration::rep farFuture = std::numeric_limits<Duration::rep>::max() / 4;

std::mutex& currentMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<Clock>& currentSlot() {
    static std::shared_ptr<Clock> slot;
    return slot;
}
}  // namespace

Duration durationFrom(TimeInterval seconds) {
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // gives zero.
    if (!(seconds > 0)) return Duration::zero();
    const double nanos = std::round(seconds * 1e9);
    // Tested before the cast, since converting a double beyond the integer's range is undefined;
    // infinity ends here too.
    if (nanos >= static_cast<double>(farFuture)) return Duration(farFuture);
    return Duration(static_cast<Duration::rep>(nanos));
}

TimeInterval secondsOf(Duration duration) {
    return std::chrono::duration<double>(duration).count();
}

std::shared_ptr<Clock> Clock::current() {
    std::lock_guard lock(currentMutex());
    if (!currentSlot()) return RealClock::shared();
    return currentSlot();
}

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(currentMutex());
    currentSlot() = std::move(clock);
}

}  // namespace platform
