#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/Timer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

// Without a manual clock: the real clock and a program's run loop.
TEST(RunLoop, ServesBlocksAndRealTimersUntilStopped) {
    auto& loop = platform::RunLoop::main();
    std::atomic<int> wakeUps{0};
    loop.setWakeUpHandler([&] { wakeUps++; });
    std::vector<int> order;
    platform::DispatchQueue worker("poster");
    worker.async([&] {
        // The delayed block is scheduled last, so however slowly this thread runs it cannot overtake 2.
        platform::DispatchQueue::main().async([&] { order.push_back(1); });
        platform::DispatchQueue::main().async([&] { order.push_back(2); });
        platform::DispatchQueue::main().asyncAfter(0.001, [&] { order.push_back(3); });
    });
    int ticks = 0;
    auto timer = platform::Timer::scheduledTimer(0.001, true, [&](platform::Timer& t) {
        if (++ticks >= 3 && order.size() == 3) {
            t.invalidate();
            loop.stop();
        }
    });
    loop.run();
    loop.setWakeUpHandler(nullptr);
    EXPECT_TRUE(platform::isMainThread());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_GT(wakeUps.load(), 0);
}
