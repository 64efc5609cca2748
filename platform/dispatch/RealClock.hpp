#pragma once

#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/PendingWork.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

// Wall time for programs: std::chrono::steady_clock, with one thread that hands due work over.
class RealClock final : public Clock {
public:
    // The process-wide instance; it lives until the process ends.
    static std::shared_ptr<RealClock> shared();

    RealClock() = default;
    ~RealClock() override;
    RealClock(const RealClock&) = delete;
    RealClock& operator=(const RealClock&) = delete;

    TimePoint now() const override;
    WorkId schedule(TimePoint deadline, std::function<void()> fire) override;
    void cancel(WorkId id) override;

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    PendingWork pending_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform
