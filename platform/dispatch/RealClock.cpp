#include "platform/dispatch/RealClock.hpp"

#include <pthread.h>

#include "platform/dispatch/ExceptionThrownBy.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/ThreadStart.hpp"

namespace platform {

std::shared_ptr<RealClock> RealClock::shared() {
    // Never destroyed: queues and timers may still use it while static objects are torn down.
    static auto* instance = new std::shared_ptr<RealClock>(std::make_shared<RealClock>());
    return *instance;
}

RealClock::~RealClock() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

TimePoint RealClock::now() const {
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

Clock::WorkId RealClock::schedule(TimePoint deadline, std::function<void()> fire) {
    WorkId id;
    {
        std::lock_guard lock(mutex_);
        // Started first: work that no thread would ever hand over is not taken.
        if (!thread_.joinable()) {
            thread_ = startThread([this] {
                pthread_setname_np(pthread_self(), "platform.clock");
                serve();
            });
        }
        id = pending_.add(deadline, std::move(fire));
    }
    changed_.notify_all();
    return id;
}

void RealClock::cancel(WorkId id) {
    std::function<void()> dropped;  // destroyed outside the lock: it may own anything
    std::lock_guard lock(mutex_);
    dropped = pending_.remove(id);
}

void RealClock::serve() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (pending_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const TimePoint deadline = pending_.nextDeadline();
        if (now() < deadline) {
            changed_.wait_until(lock, deadline);
            continue;
        }
        auto fire = pending_.takeFirst();
        lock.unlock();
        if (std::exception_ptr failure = exceptionThrownBy(fire)) RunLoop::main().fail(std::move(failure));
        fire = nullptr;
        lock.lock();
    }
}

}  // namespace platform
