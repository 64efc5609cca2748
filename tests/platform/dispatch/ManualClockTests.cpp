/*
 * Shows how the manual clock and the main run loop replace real time. Work waits until the test
 * moves the clock or runs a turn, and then runs on the test's thread by due time, with ties in
 * scheduling order. The last test checks the conversion from seconds to nanoseconds that such
 * deadlines depend on.
 */
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using platform::DispatchQueue;
using platform::ManualClock;

TEST(ManualClock, AdvanceRunsDueWorkInOrderIncludingWorkScheduledInsideTheWindow) {
    ManualClock clock;
    std::vector<std::string> log;
    auto stamp = [&](const std::string& what) {
        log.push_back(what + "@" + std::to_string(std::lround(clock.elapsed() * 1000)));
    };
    auto main = DispatchQueue::main();
    main.asyncAfter(0.05, [&] {
        stamp("a");
        main.asyncAfter(0.03, [&] { stamp("b"); });  // due at 0.08: inside the window
        main.asyncAfter(0.1, [&] { stamp("c"); });   // due at 0.15: outside
        // Posted without delay while the clock stands at 0.05, so it runs behind "a2", which was
        // already due, but before time moves on to 0.08.
        main.async([&] { stamp("a-next"); });
    });
    main.asyncAfter(0.05, [&] { stamp("a2"); });  // same deadline: scheduling order
    main.async([&] { stamp("now"); });

    clock.advance(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"now@0", "a@50", "a2@50", "a-next@50", "b@80"}));
    // The clock ends at the full window, not at 0.08 where the last block ran.
    EXPECT_DOUBLE_EQ(clock.elapsed(), 0.1);

    clock.advance(0.05);
    EXPECT_EQ(log.back(), "c@150");
}

TEST(ManualClock, NothingRunsBeforeTheClockIsDrivenAndRepeatedSmallStepsAddUpExactly) {
    ManualClock clock;
    int runs = 0;
    DispatchQueue::main().asyncAfter(1.0, [&] { ++runs; });
    DispatchQueue::main().async([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    // Added up as doubles, ten steps of 0.1 give slightly less than 1.0 and would miss the
    // deadline. In whole nanoseconds they make exactly 1,000,000,000. After nine steps the
    // undelayed block alone has run.
    for (int i = 0; i < 9; ++i) clock.advance(0.1);
    EXPECT_EQ(runs, 1);
    clock.advance(0.1);
    EXPECT_EQ(runs, 2);
}

TEST(ManualClock, TheThreadThatMakesItIsTheMainThread) {
    ManualClock clock;
    EXPECT_TRUE(platform::isMainThread());
    EXPECT_TRUE(DispatchQueue::main().isCurrent());
}

TEST(ManualClock, RunPendingBlocksRunsOneTurn) {
    ManualClock clock;
    std::vector<int> log;
    auto main = DispatchQueue::main();
    main.async([&] {
        log.push_back(1);
        main.async([&] { log.push_back(3); });
    });
    main.async([&] { log.push_back(2); });
    // The turn runs 1 and 2; block 3, queued by the first of them, waits for the next turn even
    // though the queue is not empty.
    EXPECT_EQ(platform::RunLoop::main().runPendingBlocks(), 2u);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(platform::RunLoop::main().runPendingBlocks(), 1u);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST(DurationFrom, ConvertsSecondsToWholeNanosecondsAndNeverOverflows) {
    struct Case {
        double seconds;
        long long nanos;
    };
    // Negative and NaN inputs become zero, so they mean "due now".
    const Case cases[] = {
        {0.1, 100'000'000}, {3.0, 3'000'000'000}, {0.01, 10'000'000}, {0.0, 0}, {-2.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::durationFrom(c.seconds).count(), c.nanos) << c.seconds;
    const auto far = platform::durationFrom(std::numeric_limits<double>::infinity());
    EXPECT_GT(far.count(), 0);
    // Infinity is capped well below the largest count, so adding such a delay to other times
    // cannot overflow: even three of them still fit.
    EXPECT_GT((far + far + far).count(), 0);
}
