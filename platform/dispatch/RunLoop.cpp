/*
 * Serves a FIFO of blocks on the thread that holds the main role, while other threads may post,
 * fail, stop or wake it. Each of these changes state under the mutex and then calls
 * notifyWaiters(), which reaches both a runUntil() asleep on the condition variable and a host's
 * own event loop. Blocks are popped under the lock but run outside it, so they can post again. A
 * failure from another thread waits in a single slot until a serving call throws it between
 * blocks.
 */
#include "platform/dispatch/RunLoop.hpp"

#include <utility>

namespace platform {

namespace {
// Static initialisation runs on the process's initial thread, before main().
const std::thread::id initialThread = std::this_thread::get_id();
}  // namespace

RunLoop& RunLoop::main() {
    // Never destroyed: other threads may still post while static objects are torn down.
    static auto* loop = new RunLoop();
    return *loop;
}

RunLoop::RunLoop() : mainThread_(initialThread) {}

void RunLoop::post(std::function<void()> block) {
    {
        std::lock_guard lock(mutex_);
        blocks_.push_back(std::move(block));
    }
    notifyWaiters();
}

void RunLoop::notifyWaiters() {
    changed_.notify_all();
    std::shared_ptr<const std::function<void()>> handler;
    {
        std::lock_guard lock(mutex_);
        // Only the pointer is copied under the lock. The handler then runs unlocked, and this copy
        // keeps it alive if another thread replaces it meanwhile.
        handler = wakeUpHandler_;
    }
    if (handler && *handler) (*handler)();
}

void RunLoop::fail(std::exception_ptr error) {
    {
        std::lock_guard lock(mutex_);
        if (failure_) return;
        failure_ = std::move(error);
        failed_.store(true);
        // No block is queued for a failure, so this flag is what gets a loop with an empty queue
        // out of its wait.
        woken_ = true;
    }
    notifyWaiters();
}

void RunLoop::throwFailure() {
    if (!failed_.load()) return;
    std::exception_ptr error;
    {
        std::lock_guard lock(mutex_);
        error.swap(failure_);
        failed_.store(false);
    }
    if (error) std::rethrow_exception(error);
}

bool RunLoop::popBlock(std::function<void()>& block) {
    std::lock_guard lock(mutex_);
    if (blocks_.empty()) return false;
    block = std::move(blocks_.front());
    blocks_.pop_front();
    return true;
}

std::size_t RunLoop::drain() {
    throwFailure();
    std::size_t count = 0;
    std::function<void()> block;
    while (popBlock(block)) {
        block();
        // Cleared here rather than by the next popBlock(), which would destroy the old closure
        // under the lock; a destructor that posts would then deadlock.
        block = nullptr;
        ++count;
        throwFailure();
    }
    return count;
}

std::size_t RunLoop::runPendingBlocks() {
    std::size_t turn;
    {
        std::lock_guard lock(mutex_);
        // The limit is fixed before serving: with 3 blocks queued and the first posting another, 3
        // run and the fourth stays for the next turn.
        turn = blocks_.size();
    }
    throwFailure();
    std::size_t count = 0;
    std::function<void()> block;
    while (count < turn && popBlock(block)) {
        block();
        block = nullptr;
        ++count;
        throwFailure();
    }
    return count;
}

void RunLoop::runUntil(const std::function<bool()>& done) {
    while (true) {
        throwFailure();
        std::function<void()> block;
        while (popBlock(block)) {
            block();
            block = nullptr;
            throwFailure();
            if (done()) return;
        }
        if (done()) return;
        std::unique_lock lock(mutex_);
        // A wake-up that arrives between the check of done() and this wait is remembered in
        // woken_, so it is not lost; fail() and stop() set it too.
        changed_.wait(lock, [this] { return woken_ || !blocks_.empty(); });
        woken_ = false;
    }
}

void RunLoop::run() {
    adoptCurrentThread();
    {
        std::lock_guard lock(mutex_);
        // A stop() made before this point is forgotten; only one that comes later ends this run.
        stopping_ = false;
    }
    runUntil([this] {
        std::lock_guard lock(mutex_);
        return stopping_;
    });
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        woken_ = true;
    }
    notifyWaiters();
}

void RunLoop::wakeUp() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    notifyWaiters();
}

void RunLoop::setWakeUpHandler(std::function<void()> handler) {
    auto shared = handler ? std::make_shared<const std::function<void()>>(std::move(handler)) : nullptr;
    std::lock_guard lock(mutex_);
    wakeUpHandler_ = std::move(shared);
}

void RunLoop::adoptCurrentThread() { mainThread_.store(std::this_thread::get_id()); }

bool RunLoop::isCurrentThread() const { return mainThread_.load() == std::this_thread::get_id(); }

std::size_t RunLoop::pendingBlockCount() const {
    std::lock_guard lock(mutex_);
    return blocks_.size();
}

void RunLoop::discardPendingBlocks() {
    std::exception_ptr failure;
    {
        std::lock_guard lock(mutex_);
        // Swapped into a local declared outside the scope, so the exception is released after the
        // lock.
        failure.swap(failure_);
        failed_.store(false);
    }
    // One at a time, out of the lock, which takes no memory (a destructor calls this). Dropped blocks
    // may own objects whose destructors post again; those go too.
    std::function<void()> block;
    while (popBlock(block)) block = nullptr;
}

}  // namespace platform

namespace platform {
bool isMainThread() { return RunLoop::main().isCurrentThread(); }
}  // namespace platform
