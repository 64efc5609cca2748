#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// Progress of one piece of work, counted in units. Every member may be called from any thread;
// cancellation in particular is set by one thread while the worker reads it before each chunk.
//
// A parent adopts children with `addChild(child, pendingUnitCount)`: when a child finishes (its
// total is positive and its completed count reaches it), the parent's completed count grows by the
// pending units. Cancelling a parent cancels every child, also those added after the cancel.
// Make progress objects with std::make_shared so that children can find their parent.
class Progress : public std::enable_shared_from_this<Progress> {
public:
    explicit Progress(int64_t totalUnitCount = 0) : total_(totalUnitCount) {}
    static std::shared_ptr<Progress> withTotalUnitCount(int64_t totalUnitCount) {
        return std::make_shared<Progress>(totalUnitCount);
    }

    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    int64_t totalUnitCount() const;
    void setTotalUnitCount(int64_t count);
    int64_t completedUnitCount() const;
    void setCompletedUnitCount(int64_t count);
    bool isFinished() const;

    bool isCancelled() const noexcept { return cancelled_.load(std::memory_order_acquire); }
    void cancel();

    void addChild(std::shared_ptr<Progress> child, int64_t pendingUnitCount);

private:
    // Called with no lock held; reports pending units to the parent the first time this finishes.
    void reportIfFinished();

    mutable std::mutex mutex_;
    int64_t total_;
    int64_t completed_ = 0;
    bool reported_ = false;
    std::weak_ptr<Progress> parent_;
    int64_t pendingInParent_ = 0;
    std::vector<std::shared_ptr<Progress>> children_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace platform
