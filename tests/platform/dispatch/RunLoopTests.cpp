#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/Timer.hpp"
#include "tests/platform/dispatch/MessageThrownBy.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>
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

// What another thread reports wakes a main thread that waits for work and is thrown there, once; a
// report made while another waits to be thrown is dropped.
TEST(RunLoop, AFailureReportedFromAnotherThreadIsThrownOnTheMainThreadOnce) {
    auto& loop = platform::RunLoop::main();
    loop.adoptCurrentThread();
    // The message is shared between the error and its copy in the handed-over failure: the copy is
    // made, and the error gone, before the hand-over, as a thread that catches and hands over would.
    std::thread reporter([&] {
        std::exception_ptr failure = std::make_exception_ptr(std::runtime_error("while waiting"));
        loop.fail(std::move(failure));
    });
    EXPECT_EQ(messageThrownBy([&] { loop.runUntil([] { return false; }); }), "while waiting");
    reporter.join();

    loop.fail(std::make_exception_ptr(std::runtime_error("first")));
    loop.fail(std::make_exception_ptr(std::runtime_error("second")));
    EXPECT_EQ(messageThrownBy([&] { loop.drain(); }), "first");
    EXPECT_EQ(messageThrownBy([&] { loop.drain(); }), "nothing");
}
