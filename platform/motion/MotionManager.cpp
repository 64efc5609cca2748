/*
 * Delivers motion readings to a handler at a steady interval. The manager holds one run of updates
 * at most, and starting again stops the old run and makes a new one. Each tick of the clock books
 * the next tick, then queues a block that reads the source and calls the handler on the caller's
 * queue. The run's mutex guards its timer and tick count, while two atomics let a queued block
 * notice a stop and keep blocks from piling up.
 */
#include "platform/motion/MotionManager.hpp"

#include <atomic>
#include <mutex>

namespace platform::motion {

// One run of updates: it reschedules itself on the clock and hands each due reading to the queue.
class MotionManager::Updates : public std::enable_shared_from_this<MotionManager::Updates> {
public:
    Updates(std::shared_ptr<MotionSource> source, platform::TimeInterval interval, platform::DispatchQueue queue,
            DeviceMotionHandler handler)
        : source_(std::move(source)),
          interval_(platform::durationFrom(interval)),
          queue_(std::move(queue)),
          handler_(std::move(handler)),
          clock_(platform::Clock::current()),
          start_(clock_->now()) {}

    // Kept out of the constructor: weak_from_this() is empty until a shared_ptr owns the run, and
    // its ticks would do nothing.
    void start() {
        std::lock_guard lock(mutex_);
        schedule();
    }

    // A queued block that has not yet checked active_ will skip the handler, but one past that
    // check still calls it, even after this returns.
    void stop() {
        std::lock_guard lock(mutex_);
        active_.store(false);
        if (scheduled_ != 0) clock_->cancel(scheduled_);
        scheduled_ = 0;
    }

    bool isActive() const { return active_.load(); }

private:
    void schedule() {
        if (!active_.load()) return;
        std::weak_ptr<Updates> weakSelf = weak_from_this();
        // Due times count from start_, so delays do not add up: at 10 ms, the third tick is due at
        // start_ + 30 ms however late the second fired.
        scheduled_ = clock_->schedule(start_ + interval_ * (++ticks_), [weakSelf] {
            if (const auto self = weakSelf.lock()) self->fired();
        });
    }

    void fired() {
        {
            std::lock_guard lock(mutex_);
            if (!active_.load()) return;
            schedule();
        }
        if (pending_.exchange(true)) return;  // the previous update has not run yet
        std::weak_ptr<Updates> weakSelf = weak_from_this();
        queue_.async([weakSelf] {
            const auto self = weakSelf.lock();
            if (!self) return;
            // Cleared before the handler runs, so a tick arriving meanwhile can queue the next
            // block.
            self->pending_.store(false);
            if (!self->active_.load()) return;
            const MotionReading reading = self->source_->read(self->clock_->now());
            self->handler_(reading.motion, reading.error);
        });
    }

    const std::shared_ptr<MotionSource> source_;
    const platform::Duration interval_;
    const platform::DispatchQueue queue_;
    const DeviceMotionHandler handler_;
    const std::shared_ptr<platform::Clock> clock_;
    const platform::TimePoint start_;
    std::mutex mutex_;
    std::atomic<bool> active_{true};
    std::atomic<bool> pending_{false};
    std::int64_t ticks_ = 0;
    platform::Clock::WorkId scheduled_ = 0;
};

MotionManager::MotionManager() : MotionManager(MotionSource::installed()) {}

MotionManager::MotionManager(std::shared_ptr<MotionSource> source)
    : source_(std::move(source)), interval_(source_ ? source_->defaultUpdateInterval() : 0.01) {}

MotionManager::~MotionManager() {
    if (updates_) updates_->stop();
}

bool MotionManager::isDeviceMotionAvailable() const { return source_ && source_->isDeviceMotionAvailable(); }

bool MotionManager::isDeviceMotionActive() const { return updates_ && updates_->isActive(); }

platform::TimeInterval MotionManager::deviceMotionUpdateInterval() const { return interval_; }

// Takes effect at the next start; a run in progress keeps its interval.
void MotionManager::setDeviceMotionUpdateInterval(platform::TimeInterval interval) { interval_ = interval; }

// The old run ends even if no new one can begin, for want of a source or handler. A NaN interval
// fails the comparison below and becomes 0.001 too.
void MotionManager::startDeviceMotionUpdates(platform::DispatchQueue queue, DeviceMotionHandler handler) {
    if (updates_) updates_->stop();
    updates_.reset();
    if (!isDeviceMotionAvailable() || !handler) return;
    source_->managerCalled(MotionManagerCall::startDeviceMotionUpdates);
    // Intervals below a millisecond would only spin.
    const platform::TimeInterval interval = interval_ > 0.001 ? interval_ : 0.001;
    updates_ = std::make_shared<Updates>(source_, interval, std::move(queue), std::move(handler));
    updates_->start();
}

void MotionManager::stopDeviceMotionUpdates() {
    if (source_) source_->managerCalled(MotionManagerCall::stopDeviceMotionUpdates);
    if (updates_) updates_->stop();
}

void MotionManager::stopAccelerometerUpdates() {
    if (source_) source_->managerCalled(MotionManagerCall::stopAccelerometerUpdates);
}

void MotionManager::stopMagnetometerUpdates() {
    if (source_) source_->managerCalled(MotionManagerCall::stopMagnetometerUpdates);
}

void MotionManager::stopGyroUpdates() {
    if (source_) source_->managerCalled(MotionManagerCall::stopGyroUpdates);
}

}  // namespace platform::motion
