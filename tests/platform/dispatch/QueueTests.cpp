#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/GlobalThreadCount.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/Task.hpp"
#include "tests/platform/dispatch/MessageThrownBy.hpp"
#include "tests/support/TimeLimits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <optional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using platform::DispatchQueue;
using platform::globalThreadCount;
using platform::ManualClock;
using platform::setGlobalThreadCount;

TEST(SerialQueue, RunsBlocksOneAtATimeInQueueingOrderOnItsOwnThread) {
    DispatchQueue queue("Vision Queue", platform::QualityOfService::userInitiated);
    EXPECT_EQ(queue.label(), "Vision Queue");
    std::vector<int> order;  // touched only by the queue's thread, read after sync()
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::thread::id worker;
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            if (running.fetch_add(1) != 0) overlapped = true;
            if (i == 0) worker = std::this_thread::get_id();
            EXPECT_TRUE(queue.isCurrent());
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    queue.sync([] {});
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, SyncOnItselfRunsInlineAndErrorsComeBack) {
    DispatchQueue queue("DeviceMotionQueue", platform::QualityOfService::utility);
    bool inner = false;
    queue.sync([&] { queue.sync([&] { inner = true; }); });
    EXPECT_TRUE(inner);
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
}

TEST(SerialQueue, ABlockMayDropTheLastHandleOfItsQueue) {
    std::mutex mutex;
    std::condition_variable done;
    int finished = 0;
    for (int i = 0; i < 20; ++i) {
        std::promise<void> released;
        auto handlesGone = released.get_future().share();
        {
            DispatchQueue queue("Vision Queue");
            queue.async([own = std::optional<DispatchQueue>(queue), handlesGone]() mutable {
                handlesGone.wait();
                own.reset();  // the queue's last handle goes inside its own block
            });
            queue.async([&] {
                std::lock_guard lock(mutex);
                ++finished;
                done.notify_all();
            });
        }
        released.set_value();
    }
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished == 20; });
}

TEST(SerialQueue, DelayedWorkIsHandedOverWhenTheClockReachesIt) {
    ManualClock clock;
    DispatchQueue queue("Video Capture Queue");
    std::atomic<int> runs{0};
    queue.asyncAfter(0.5, [&] { runs++; });
    clock.advance(0.4);
    queue.sync([] {});
    EXPECT_EQ(runs.load(), 0);
    clock.advance(0.1);
    queue.sync([] {});
    EXPECT_EQ(runs.load(), 1);
}

TEST(AwaitOnMain, FromAnotherThreadRunsOnTheMainThreadAndReturnsTheResult) {
    ManualClock clock;
    const auto mainThread = std::this_thread::get_id();
    DispatchQueue queue("worker");
    auto task = platform::runTask([&] {
        EXPECT_FALSE(platform::isMainThread());
        return platform::awaitOnMain([&] {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            return 42;
        });
    });
    EXPECT_EQ(task.get(), 42);  // serves the main queue while it waits
}

TEST(AwaitOnMain, OnTheMainThreadRunsAtOnce) {
    ManualClock clock;
    int value = platform::awaitOnMain([] { return 7; });
    EXPECT_EQ(value, 7);
    EXPECT_THROW(platform::awaitOnMain([] { throw std::logic_error("x"); }), std::logic_error);
}

TEST(Task, RunsOffTheMainThreadAndHandsTheOutcomeBackOnMain) {
    ManualClock clock;
    auto ok = platform::runTask([] { return platform::isMainThread() ? -1 : 5; });
    auto failing = platform::runTask([]() -> void { throw std::runtime_error("no archive"); });
    EXPECT_EQ(ok.get(), 5);
    EXPECT_THROW(failing.get(), std::runtime_error);

    std::vector<std::string> delivered;
    ok.onMain([&](const platform::Result<int>& r) {
        EXPECT_TRUE(platform::isMainThread());
        delivered.push_back("value " + std::to_string(r.value()));
    });
    failing.onMain([&](const platform::Result<void>& r) {
        try {
            r.value();
        } catch (const std::runtime_error& e) {
            delivered.push_back(e.what());
        }
    });
    EXPECT_TRUE(delivered.empty());  // handed over in main-queue blocks
    clock.runUntilIdle();
    EXPECT_EQ(delivered, (std::vector<std::string>{"value 5", "no archive"}));
}

TEST(Task, ManyOperationsFinishWhileTheMainThreadWaits) {
    ManualClock clock;
    std::vector<platform::Task<int>> tasks;
    for (int i = 0; i < 20; ++i) {
        tasks.push_back(platform::runTask([i] { return platform::awaitOnMain([i] { return i * i; }); }));
    }
    int sum = 0;
    for (auto& t : tasks) sum += t.get();
    EXPECT_EQ(sum, 2470);
}

// Tests size the pool to run work on 1, 2 or 4 threads: at most that many blocks run at once, and
// that many do.
TEST(GlobalQueue, RunsAsManyBlocksAtOnceAsThePoolHasThreads) {
    const unsigned before = globalThreadCount();
    for (const unsigned threads : {1u, 2u, 4u}) {
        setGlobalThreadCount(threads);
        EXPECT_EQ(globalThreadCount(), threads);
        std::mutex mutex;
        std::condition_variable changed;
        unsigned running = 0, most = 0, finished = 0;
        const unsigned blocks = 3 * threads;
        for (unsigned i = 0; i < blocks; ++i) {
            DispatchQueue::global().async([&] {
                std::unique_lock lock(mutex);
                most = std::max(most, ++running);
                changed.notify_all();
                // The first blocks stay until as many as the pool has threads have run at once, so
                // that a pool with too few shows (the wait ends anyway after a while).
                changed.wait_for(lock, ovrix::testing::timeLimit(5), [&] { return most >= threads; });
                --running;
                ++finished;
                changed.notify_all();
            });
        }
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, ovrix::testing::timeLimit(30), [&] { return finished == blocks; }));
        EXPECT_EQ(most, threads);
    }
    setGlobalThreadCount(0);
    EXPECT_EQ(globalThreadCount(), std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    setGlobalThreadCount(before);
}

// An exception that escapes a block on a serial queue or the pool is the main thread's: it comes out
// of the call that serves the main queue next, once, and the queue goes on with its next block.
TEST(Queues, AnErrorThatEscapesABlockComesOutOnTheMainThreadAndTheQueueGoesOn) {
    platform::ManualClock clock;
    const unsigned before = globalThreadCount();
    // One thread: the pool's blocks run in order too.
    setGlobalThreadCount(1);
    const std::vector<std::pair<const char*, DispatchQueue>> queues = {{"serial", DispatchQueue("thrower")},
                                                                       {"pool", DispatchQueue::global()}};
    for (const auto& [name, queue] : queues) {
        SCOPED_TRACE(name);
        std::atomic<bool> nextRan{false};
        queue.async([] { throw std::runtime_error("escaped"); });
        queue.async([&] { nextRan = true; });
        const auto giveUp = std::chrono::steady_clock::now() + ovrix::testing::timeLimit(30);
        while (!nextRan && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
        ASSERT_TRUE(nextRan);
        EXPECT_THROW(platform::RunLoop::main().drain(), std::runtime_error);
        EXPECT_NO_THROW(platform::RunLoop::main().drain());
    }
    setGlobalThreadCount(before);
}

// A failure another thread hands over is the main thread's alone once it is thrown there: the thread
// that threw it holds no part of it any more, so the main thread may read it and let it go while that
// thread is still busy. The wake-up handler keeps the thrower busy just after the hand-over, long
// enough for the main thread to be done with the failure first (the race detector sees no order
// between the two but the hand-over itself).
TEST(Queues, AFailureHandedToTheMainThreadIsNoLongerHeldByTheThreadThatThrewIt) {
    ManualClock clock;
    auto& loop = platform::RunLoop::main();
    loop.setWakeUpHandler([] {
        if (!platform::isMainThread()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    const std::string message = "a message long enough to be kept apart from the error object";
    DispatchQueue queue("thrower");
    for (int i = 0; i < 20; ++i) {
        queue.async([&] { throw std::runtime_error(message); });
        EXPECT_EQ(messageThrownBy([&] { loop.runUntil([] { return false; }); }), message);
    }
    queue.sync([] {});
    loop.setWakeUpHandler(nullptr);
}
