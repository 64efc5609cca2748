/*
 * Drives timer publishers with a manual clock, so tick times are exact and no test really waits. A
 * plain timer needs both a subscriber and a held connection, and its phase starts at the moment of
 * connecting. An autoconnecting one ties the connection to its subscribers instead.
 */
#include "platform/combine/TimerPublisher.hpp"
#include "platform/dispatch/ManualClock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using platform::ManualClock;
using platform::TimerPublisher;

namespace {
// Passed through std::ref, so the ticks land in the test's own log and not in a copy of it.
struct TickLog {
    ManualClock& clock;
    std::vector<long> at;  // milliseconds
    void operator()() { at.push_back(std::lround(clock.elapsed() * 1000)); }
};
}  // namespace

TEST(TimerPublisher, ConnectableTicksOnlyAfterConnectAndStopsWhenCancelled) {
    ManualClock clock;
    TimerPublisher timer(1.0);
    TickLog log{clock, {}};
    auto sink = timer.sink(std::ref(log));
    clock.advance(2.5);
    EXPECT_TRUE(log.at.empty());

    auto connection = timer.connect();
    clock.advance(2.0);
    // Connected at 2.5 s, so the ticks fall at 3.5 and 4.5 s and not on whole seconds.
    EXPECT_EQ(log.at, (std::vector<long>{3500, 4500}));

    auto same = timer.connect();  // the running connection, not a second timer
    EXPECT_EQ(same, connection);
    clock.advance(1.0);
    EXPECT_EQ(log.at.size(), 3u);

    connection->cancel();
    clock.advance(5.0);
    EXPECT_EQ(log.at.size(), 3u);

    auto again = timer.connect();  // a new connection takes a new phase
    clock.advance(1.5);
    // Connected again at 10.5 s, so the next tick is at 11.5 s.
    EXPECT_EQ(log.at.back(), 11500);
}

TEST(TimerPublisher, AConnectionNobodyHoldsStops) {
    ManualClock clock;
    TimerPublisher timer(1.0);
    int ticks = 0;
    auto sink = timer.sink([&] { ++ticks; });
    {
        auto connection = timer.connect();
        clock.advance(1.0);
    }
    clock.advance(3.0);
    // The sink is still subscribed, but a subscription alone does not keep a plain timer running.
    EXPECT_EQ(ticks, 1);
}

TEST(TimerPublisher, AutoconnectTicksFromTheFirstSubscriptionUntilTheLastEnds) {
    ManualClock clock;
    auto timer = TimerPublisher(4.0).autoconnect();
    clock.advance(10.0);  // nobody subscribed: not connected
    TickLog log{clock, {}};
    auto sink = timer.sink(std::ref(log));
    clock.advance(9.0);
    // The first subscription comes at 10 s, which gives 14 and 18 s; the clock stops at 19 s,
    // before the tick due at 22 s.
    EXPECT_EQ(log.at, (std::vector<long>{14000, 18000}));
    sink.cancel();
    clock.advance(10.0);
    EXPECT_EQ(log.at.size(), 2u);
}

TEST(TimerPublisher, CancellingTheUpstreamConnectionStopsAnAutoconnectedTimer) {
    ManualClock clock;
    auto timer = TimerPublisher(3.0).autoconnect();
    int ticks = 0;
    auto sink = timer.sink([&] { ++ticks; });
    clock.advance(3.0);
    // While the timer runs, connect() returns the existing connection, so this cancels the one
    // that autoconnect made.
    timer.upstream().connect()->cancel();
    clock.advance(30.0);
    EXPECT_EQ(ticks, 1);
}
