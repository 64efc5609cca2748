#pragma once

#include "platform/dispatch/Clock.hpp"

#include <functional>
#include <map>
#include <utility>

namespace platform {

// The work a clock holds until it is due: ordered by deadline, then by the order of scheduling. Ids
// are never given twice, so a late cancel never names newer work. Not locked: the clock that owns it
// does that, and lets go of taken work outside its lock (a block may own anything).
class PendingWork {
public:
    using Table = std::map<std::pair<TimePoint, Clock::WorkId>, std::function<void()>>;

    Clock::WorkId add(TimePoint deadline, std::function<void()> fire);
    // Takes the work out; an empty function for an id that has fired, was removed or was never given.
    std::function<void()> remove(Clock::WorkId id);

    bool empty() const { return work_.empty(); }
    // The earliest deadline; only when not empty.
    TimePoint nextDeadline() const { return work_.begin()->first.first; }
    // Takes out the work due first; only when not empty.
    std::function<void()> takeFirst();
    // Takes out everything, ids going on from where they were.
    Table takeAll();

private:
    Table work_;
    std::map<Clock::WorkId, TimePoint> deadlines_;
    Clock::WorkId nextId_ = 1;
};

}  // namespace platform
