/*
 * Passes the joined data of one capture moment to a delegate on its queue and limits how many
 * moments may be outstanding. make() registers the synchronizer with its outputs; deliver() then
 * either counts a moment as late or queues it. The pending count covers a moment from acceptance
 * until the delegate returns.
 */
#include "platform/av/CaptureDataOutputSynchronizer.hpp"

namespace platform::av {
namespace {

// Includes the moment the delegate is working on, so on a serial queue at most three more wait
// behind it.
constexpr int queuedMomentsWhenNotDiscarding = 4;

}  // namespace

const SynchronizedSampleBufferData* SynchronizedDataCollection::sampleBufferData(const CaptureOutput& output) const {
    const auto found = entries_.find(&output);
    // get_if() gives null when the entry holds the other kind, so a missing output and a wrong
    // kind look the same to the caller.
    return found == entries_.end() ? nullptr : std::get_if<SynchronizedSampleBufferData>(&found->second);
}

const SynchronizedDepthData* SynchronizedDataCollection::depthData(const CaptureOutput& output) const {
    const auto found = entries_.find(&output);
    return found == entries_.end() ? nullptr : std::get_if<SynchronizedDepthData>(&found->second);
}

CaptureDataOutputSynchronizer::CaptureDataOutputSynchronizer(std::vector<std::shared_ptr<CaptureOutput>> dataOutputs)
    : outputs_(std::move(dataOutputs)) {}

std::shared_ptr<CaptureDataOutputSynchronizer> CaptureDataOutputSynchronizer::make(
    std::vector<std::shared_ptr<CaptureOutput>> dataOutputs) {
    auto synchronizer = std::make_shared<CaptureDataOutputSynchronizer>(std::move(dataOutputs));
    for (const auto& output : synchronizer->outputs_) {
        // Null entries are skipped here but remain in dataOutputs().
        if (!output) continue;
        std::lock_guard lock(output->mutex_);
        output->synchronizer_ = synchronizer;
    }
    return synchronizer;
}

void CaptureDataOutputSynchronizer::setDelegate(std::weak_ptr<CaptureDataOutputSynchronizerDelegate> delegate,
                                                platform::DispatchQueue queue) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
    queue_ = std::move(queue);
}

std::optional<platform::DispatchQueue> CaptureDataOutputSynchronizer::delegateCallbackQueue() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

void CaptureDataOutputSynchronizer::deliver(SynchronizedDataCollection collection, bool discardLate) {
    std::optional<platform::DispatchQueue> queue;
    {
        std::lock_guard lock(mutex_);
        if (delegate_.expired() || !queue_) return;
        queue = queue_;
    }
    const int limit = discardLate ? 1 : queuedMomentsWhenNotDiscarding;
    // fetch_add() returns the count before the addition. With a limit of 1, the first moment reads
    // 0 and is queued; a second reads 1, puts the count back to 1 and is recorded as late.
    if (pending_.fetch_add(1) >= limit) {
        pending_.fetch_sub(1);
        lateDiscards_.fetch_add(1);
        return;
    }
    std::weak_ptr<CaptureDataOutputSynchronizer> weakSelf = weak_from_this();
    queue->async([weakSelf, collection = std::move(collection)] {
        const auto self = weakSelf.lock();
        if (!self) return;
        // Gives the slot back on each way out from here, also when the delegate is gone; without
        // it, later moments would end up discarded.
        struct Done {
            CaptureDataOutputSynchronizer& synchronizer;
            ~Done() { synchronizer.pending_.fetch_sub(1); }
        } done{*self};
        std::shared_ptr<CaptureDataOutputSynchronizerDelegate> delegate;
        {
            std::lock_guard lock(self->mutex_);
            // Looked up again, so a delegate set since the block was queued gets this moment,
            // though on the queue chosen earlier.
            delegate = self->delegate_.lock();
        }
        if (delegate) delegate->dataOutputSynchronizer(*self, collection);
    });
}

}  // namespace platform::av
