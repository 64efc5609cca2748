/*
 * Keeps virtual time that moves only through advance(). The constructor makes the calling thread
 * the main one and installs the Source as the current clock, so work scheduled through
 * Clock::current() lands in its pending table. advance() then alternates between firing what is
 * due at the next deadline and draining the main run loop, until nothing more is due by its
 * target. The Source's mutex guards time and table, while closures run outside it.
 */
#include "platform/dispatch/ManualClock.hpp"

#include "platform/dispatch/PendingWork.hpp"
#include "platform/dispatch/RunLoop.hpp"

#include <cassert>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

class ManualClock::Source final : public Clock {
public:
    TimePoint now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }

    WorkId schedule(TimePoint deadline, std::function<void()> fire) override {
        std::lock_guard lock(mutex_);
        return pending_.add(deadline, std::move(fire));
    }

    void cancel(WorkId id) override {
        // Declared before the lock, so it is destroyed after the mutex is released: a closure's
        // destructor may call back into this clock.
        std::function<void()> dropped;
        std::lock_guard lock(mutex_);
        dropped = pending_.remove(id);
    }

    // Moves time to the earliest work due by `target` and takes everything due at that moment, in
    // scheduling order; empty when nothing is due by then.
    std::vector<std::function<void()>> takeNextDue(TimePoint target) {
        std::lock_guard lock(mutex_);
        std::vector<std::function<void()>> due;
        if (pending_.empty() || pending_.nextDeadline() > target) return due;
        // Work whose deadline has already passed is taken at the present time, so time never runs
        // backwards.
        if (pending_.nextDeadline() > now_) now_ = pending_.nextDeadline();
        while (!pending_.empty() && pending_.nextDeadline() <= now_) due.push_back(pending_.takeFirst());
        return due;
    }

    void moveTo(TimePoint target) {
        std::lock_guard lock(mutex_);
        if (target > now_) now_ = target;
    }

    void dropAll() {
        PendingWork::Table dropped;
        {
            std::lock_guard lock(mutex_);
            dropped = pending_.takeAll();
        }
    }

    const TimePoint start{};

private:
    mutable std::mutex mutex_;
    TimePoint now_{};
    PendingWork pending_;
};

ManualClock::ManualClock() : source_(std::make_shared<Source>()) {
    RunLoop::main().adoptCurrentThread();
    RunLoop::main().discardPendingBlocks();
    Clock::setCurrent(source_);
}

ManualClock::~ManualClock() {
    Clock::setCurrent(nullptr);
    // Work left behind belongs to this test; dropping it may post more, which goes too.
    source_->dropAll();
    RunLoop::main().discardPendingBlocks();
    source_->dropAll();
}

void ManualClock::advance(TimeInterval seconds) {
    assert(RunLoop::main().isCurrentThread());
    RunLoop& loop = RunLoop::main();
    const TimePoint target = source_->now() + durationFrom(seconds);
    loop.drain();
    while (true) {
        auto due = source_->takeNextDue(target);
        if (due.empty()) break;
        for (auto& fire : due) {
            fire();
            fire = nullptr;
        }
        // Drained before the next deadline is looked up, so work these blocks schedule takes its
        // place in order: with timers at 1 s and 3 s, a block run at 1 s that asks for 1 s more is
        // served at 2 s.
        loop.drain();
    }
    source_->moveTo(target);
    loop.drain();
}

TimePoint ManualClock::now() const { return source_->now(); }

TimeInterval ManualClock::elapsed() const { return secondsOf(source_->now() - source_->start); }

}  // namespace platform
