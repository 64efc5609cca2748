#include "platform/dispatch/ManualClock.hpp"

#include "platform/dispatch/RunLoop.hpp"

#include <cassert>
#include <map>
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
        const WorkId id = nextId_++;
        work_.emplace(std::make_pair(deadline, id), std::move(fire));
        deadlines_.emplace(id, deadline);
        return id;
    }

    void cancel(WorkId id) override {
        std::function<void()> dropped;
        std::lock_guard lock(mutex_);
        auto found = deadlines_.find(id);
        if (found == deadlines_.end()) return;
        auto entry = work_.find(std::make_pair(found->second, id));
        dropped = std::move(entry->second);
        work_.erase(entry);
        deadlines_.erase(found);
    }

    // Moves time to the earliest work due by `target` and takes everything due at that moment, in
    // scheduling order; empty when nothing is due by then.
    std::vector<std::function<void()>> takeNextDue(TimePoint target) {
        std::lock_guard lock(mutex_);
        std::vector<std::function<void()>> due;
        if (work_.empty() || work_.begin()->first.first > target) return due;
        if (work_.begin()->first.first > now_) now_ = work_.begin()->first.first;
        while (!work_.empty() && work_.begin()->first.first <= now_) {
            auto first = work_.begin();
            due.push_back(std::move(first->second));
            deadlines_.erase(first->first.second);
            work_.erase(first);
        }
        return due;
    }

    void moveTo(TimePoint target) {
        std::lock_guard lock(mutex_);
        if (target > now_) now_ = target;
    }

    void dropAll() {
        std::map<std::pair<TimePoint, WorkId>, std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(work_);
            deadlines_.clear();
        }
    }

    const TimePoint start{};

private:
    mutable std::mutex mutex_;
    TimePoint now_{};
    std::map<std::pair<TimePoint, WorkId>, std::function<void()>> work_;
    std::map<WorkId, TimePoint> deadlines_;
    WorkId nextId_ = 1;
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
        loop.drain();
    }
    source_->moveTo(target);
    loop.drain();
}

TimePoint ManualClock::now() const { return source_->now(); }

TimeInterval ManualClock::elapsed() const { return secondsOf(source_->now() - source_->start); }

}  // namespace platform
