#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/foundation/Export.hpp"

namespace platform {

// The main run loop: it serves the main queue (blocks and fired timers, in FIFO order) on the main
// thread. A program calls run(); a window host calls drain() between its own events and installs a
// wake-up handler; tests drain through ManualClock::advance on their own thread.
//
// An exception thrown by a block comes out of the call that was serving (drain(), runUntil(), ...),
// and so does one that escaped work on another thread (fail()): the program decides on the main
// thread what a failure ends. The blocks still queued stay queued.
class OVRIX_API RunLoop {
public:
    static RunLoop& main();

    // Thread-safe.
    void post(std::function<void()> block);

    // The following serve blocks on the calling thread, which must be the main thread.
    // Runs blocks until none is left, including blocks they post. Returns how many ran.
    std::size_t drain();
    // One turn: runs only the blocks that were queued when called.
    std::size_t runPendingBlocks();
    // Serves blocks, waiting for more, until `done()` holds; `done` is checked after each block and
    // after each wakeUp().
    void runUntil(const std::function<bool()>& done);
    // Makes the calling thread the main thread and serves blocks until stop().
    void run();
    void stop();

    // From any thread, without allocating: `error` escaped work on another thread (a queue's block,
    // a timer), and is thrown on the main thread by the call that serves next, or the one serving
    // now once its block has returned. While one waits to be thrown, later ones are dropped.
    void fail(std::exception_ptr error);

    // Interrupts a waiting runUntil() so it checks its condition again.
    void wakeUp();
    // Called (on the posting thread) whenever a block is posted or wakeUp() is called, so a host
    // that waits in its own event loop can wake.
    void setWakeUpHandler(std::function<void()> handler);

    // The main thread is the process's initial thread until another thread adopts the role.
    void adoptCurrentThread();
    bool isCurrentThread() const;
    std::size_t pendingBlockCount() const;
    // Drops queued blocks without running them, and a failure not yet thrown (a test clock does this
    // when it ends).
    void discardPendingBlocks();

private:
    RunLoop();
    bool popBlock(std::function<void()>& block);
    void notifyWaiters();
    // Throws what fail() was given, if anything waits.
    void throwFailure();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> blocks_;
    bool woken_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    // Whether failure_ holds one: read without the lock after every block the loop runs.
    std::atomic<bool> failed_{false};
    // Shared, so that calling it copies no closure: a wake-up must not need memory.
    std::shared_ptr<const std::function<void()>> wakeUpHandler_;
    std::atomic<std::thread::id> mainThread_;
};

OVRIX_API bool isMainThread();

}  // namespace platform
