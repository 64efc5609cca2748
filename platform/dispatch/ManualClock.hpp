#pragma once

#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Export.hpp"

#include <memory>

namespace platform {

// Virtual time for tests. While one exists it is the current clock and the thread that made it is
// the main thread; advance() moves time forward and runs, on that thread and in order, every
// main-queue block and timer that falls due, including work they schedule inside the window.
// Nothing waits on the wall clock. Serial queues and the background pool still run on their own
// threads: work they are given when due is only handed to them.
//
//   platform::ManualClock clock;
//   manager->start();
//   clock.advance(0.1);   // the debounce delivers
//   clock.advance(3.0);   // the confirmation timer fires
class OVRIX_API ManualClock {
public:
    ManualClock();
    // Drops pending timed work and main-queue blocks, and restores the real clock.
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(TimeInterval seconds);
    // Runs what is due now (the main queue until it is empty), without moving time.
    void runUntilIdle() { advance(0); }

    TimePoint now() const;
    // Virtual seconds since this clock was made.
    TimeInterval elapsed() const;

    class Source;

private:
    std::shared_ptr<Source> source_;
};

}  // namespace platform
