#include "platform/dispatch/RealClock.hpp"

#include <pthread.h>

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
        id = nextId_++;
        work_.emplace(std::make_pair(deadline, id), std::move(fire));
        deadlines_.emplace(id, deadline);
        if (!thread_.joinable()) {
            thread_ = std::thread([this] {
                pthread_setname_np(pthread_self(), "platform.clock");
                serve();
            });
        }
    }
    changed_.notify_all();
    return id;
}

void RealClock::cancel(WorkId id) {
    std::function<void()> dropped;  // destroyed outside the lock: it may own anything
    std::lock_guard lock(mutex_);
    auto found = deadlines_.find(id);
    if (found == deadlines_.end()) return;
    auto entry = work_.find(std::make_pair(found->second, id));
    dropped = std::move(entry->second);
    work_.erase(entry);
    deadlines_.erase(found);
}

void RealClock::serve() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (work_.empty()) {
            changed_.wait(lock);
            continue;
        }
        auto first = work_.begin();
        const TimePoint deadline = first->first.first;
        if (now() < deadline) {
            changed_.wait_until(lock, deadline);
            continue;
        }
        auto fire = std::move(first->second);
        deadlines_.erase(first->first.second);
        work_.erase(first);
        lock.unlock();
        fire();
        fire = nullptr;
        lock.lock();
    }
}

}  // namespace platform
