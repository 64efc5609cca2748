/*
 * Counts the work done in a tree of progress objects and passes completion up and cancellation
 * down. Both setters store under the object's own lock and then call reportIfFinished, which
 * credits the parent once and climbs from there. Parents own their children, while children hold
 * only a weak link back. No code here holds two of these mutexes at once, so parent and child
 * calls cannot deadlock on each other.
 */
#include "platform/foundation/Progress.hpp"

namespace platform {

int64_t Progress::totalUnitCount() const {
    std::lock_guard lock(mutex_);
    return total_;
}

void Progress::setTotalUnitCount(int64_t count) {
    {
        std::lock_guard lock(mutex_);
        total_ = count;
    }
    reportIfFinished();
}

int64_t Progress::completedUnitCount() const {
    std::lock_guard lock(mutex_);
    return completed_;
}

void Progress::setCompletedUnitCount(int64_t count) {
    {
        std::lock_guard lock(mutex_);
        completed_ = count;
    }
    reportIfFinished();
}

bool Progress::isFinished() const {
    std::lock_guard lock(mutex_);
    return total_ > 0 && completed_ >= total_;
}

void Progress::cancel() {
    // The flag is set before the children are copied, so a child added concurrently is either in
    // the copy or sees the flag in addChild.
    cancelled_.store(true, std::memory_order_release);
    std::vector<std::shared_ptr<Progress>> children;
    {
        std::lock_guard lock(mutex_);
        children = children_;
    }
    for (auto& child : children) child->cancel();
}

// The child is linked before it is listed, and its reported flag is cleared so that this parent
// gets credited. The last two calls catch up on what already happened: a parent cancelled earlier,
// or a child that arrives finished.
void Progress::addChild(std::shared_ptr<Progress> child, int64_t pendingUnitCount) {
    if (!child || child.get() == this) return;
    {
        std::lock_guard lock(child->mutex_);
        child->parent_ = weak_from_this();
        child->pendingInParent_ = pendingUnitCount;
        child->reported_ = false;
    }
    {
        std::lock_guard lock(mutex_);
        children_.push_back(child);
    }
    if (isCancelled()) child->cancel();
    child->reportIfFinished();
}

// For example, a child of total 2 adopted for 4 pending units adds 4 to its parent when its own
// count reaches 2.
void Progress::reportIfFinished() {
    std::shared_ptr<Progress> parent;
    int64_t pending = 0;
    {
        std::lock_guard lock(mutex_);
        if (reported_ || !(total_ > 0 && completed_ >= total_)) return;
        parent = parent_.lock();
        // Leaving before the flag is set keeps the credit unspent, so a child that finishes
        // without a parent can still report once adopted.
        if (!parent) return;
        // Set under the same lock as the test, so of two threads finishing this object together
        // only one credits the parent.
        reported_ = true;
        pending = pendingInParent_;
    }
    {
        std::lock_guard lock(parent->mutex_);
        parent->completed_ += pending;
    }
    parent->reportIfFinished();
}

}  // namespace platform
