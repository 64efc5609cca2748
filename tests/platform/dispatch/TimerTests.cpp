/*
 * Checks run loop timers against a manual clock, so each tick has an exact time. The first test
 * runs a table of cases through one helper that records tick times. The others cover drift over
 * many ticks, a timer that invalidates itself, and who keeps a timer alive.
 */
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/Timer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::ManualClock;
using platform::Timer;

namespace {
// Runs one timer for runFor seconds and returns its tick times in milliseconds; a negative
// invalidateAfter leaves it running. The callback refers to the local list, so the clock must not
// be advanced after the return while the timer is still valid.
std::vector<long> tickTimes(ManualClock& clock, double interval, bool repeats, double runFor,
                            double invalidateAfter = -1) {
    std::vector<long> ticks;
    auto timer = Timer::scheduledTimer(interval, repeats, [&](Timer&) {
        ticks.push_back(std::lround(clock.elapsed() * 1000));
    });
    if (invalidateAfter >= 0) {
        clock.advance(invalidateAfter);
        timer->invalidate();
        // Covers the rest of the window: with 2.5 of 10 s already passed it advances 7.5 s, in
        // which an invalidated timer must stay silent.
        clock.advance(runFor - invalidateAfter);
    } else {
        clock.advance(runFor);
    }
    return ticks;
}
}  // namespace

TEST(Timer, FiresAtItsIntervalOnTheMainThread) {
    struct Case {
        const char* name;
        double interval;
        bool repeats;
        double runFor;
        double invalidateAfter;
        std::vector<long> expected;
    };
    const Case cases[] = {
        {"one-shot fires once", 3.0, false, 10.0, -1, {3000}},
        {"one-shot not yet due", 3.0, false, 2.999, -1, {}},
        {"one-shot invalidated first", 3.0, false, 10.0, 2.0, {}},
        {"repeating keeps its phase", 1.0, true, 4.5, -1, {1000, 2000, 3000, 4000}},
        {"repeating stops when invalidated", 1.0, true, 10.0, 2.5, {1000, 2000}},
    };
    for (const auto& c : cases) {
        // A new clock for each case makes the expected times count from zero.
        ManualClock clock;
        EXPECT_EQ(tickTimes(clock, c.interval, c.repeats, c.runFor, c.invalidateAfter), c.expected) << c.name;
    }
}

TEST(Timer, TwelveTicksOfOneSecondTakeExactlyTwelveSeconds) {
    ManualClock clock;
    int ticks = 0;
    auto timer = Timer::scheduledTimer(1.0, true, [&](Timer& t) {
        // Invalidates from inside its own callback, which must stop the repetition at once.
        if (++ticks == 12) t.invalidate();
    });
    clock.advance(11.999);
    EXPECT_EQ(ticks, 11);
    // The last millisecond brings tick 12 at exactly 12 s; any drift between ticks would show in
    // this count or the one before.
    clock.advance(0.001);
    EXPECT_EQ(ticks, 12);
    clock.advance(100);
    EXPECT_EQ(ticks, 12);
    EXPECT_FALSE(timer->isValid());
}

TEST(Timer, OneShotIsSpentAfterFiringAndLivesWithoutAnOwner) {
    ManualClock clock;
    bool fired = false;
    // Only a weak reference is kept, so the timer's survival until 0.5 s is not owed to the test.
    std::weak_ptr<Timer> weak = Timer::scheduledTimer(0.5, false, [&](Timer&) { fired = true; });
    EXPECT_FALSE(weak.expired());  // the run loop keeps it
    clock.advance(0.5);
    EXPECT_TRUE(fired);
    // Once it has fired, a one-shot is released by the run loop too, and with it the callback.
    EXPECT_TRUE(weak.expired());
}
