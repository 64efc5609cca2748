#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/Export.hpp"

namespace platform {

// Durations as the framework states them: seconds in a double.
using TimeInterval = double;
using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

// Whole nanoseconds, so 0.1 s and 12 ticks of 1.0 s add up exactly. Negative and NaN give zero;
// an infinite or huge delay gives a far future that still cannot overflow when added to a time.
OVRIX_API Duration durationFrom(TimeInterval seconds);
OVRIX_API TimeInterval secondsOf(Duration duration);

// The source of time for every wait, delay and timer. Work scheduled on a clock is only handed
// over to a queue when due (`fire` should post a block, never do the work itself).
class OVRIX_API Clock {
public:
    using WorkId = std::uint64_t;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Calls `fire` once, when `deadline` has passed.
    virtual WorkId schedule(TimePoint deadline, std::function<void()> fire) = 0;
    // Forgets scheduled work that has not fired yet; unknown ids are ignored.
    virtual void cancel(WorkId id) = 0;

    // The clock all of dispatch uses: the real clock unless a ManualClock is installed.
    static std::shared_ptr<Clock> current();
    // nullptr restores the real clock.
    static void setCurrent(std::shared_ptr<Clock> clock);
};

}  // namespace platform
