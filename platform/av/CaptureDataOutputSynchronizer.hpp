#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "platform/av/CaptureOutput.hpp"
#include "platform/av/DepthData.hpp"
#include "platform/av/SampleBuffer.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

namespace platform::av {

struct SynchronizedSampleBufferData {
    std::shared_ptr<const SampleBuffer> sampleBuffer;
    bool sampleBufferWasDropped = false;
};

struct SynchronizedDepthData {
    std::shared_ptr<const DepthData> depthData;
    bool depthDataWasDropped = false;
};

// The data of one capture moment, per output. An output can be missing from it.
class SynchronizedDataCollection {
public:
    void add(const CaptureOutput& output, SynchronizedSampleBufferData data) { entries_[&output] = std::move(data); }
    void add(const CaptureOutput& output, SynchronizedDepthData data) { entries_[&output] = std::move(data); }

    // The output's data when it is of that kind, else nothing.
    const SynchronizedSampleBufferData* sampleBufferData(const CaptureOutput& output) const;
    const SynchronizedDepthData* depthData(const CaptureOutput& output) const;
    std::size_t count() const { return entries_.size(); }

private:
    std::map<const CaptureOutput*, std::variant<SynchronizedSampleBufferData, SynchronizedDepthData>> entries_;
};

class CaptureDataOutputSynchronizer;

class CaptureDataOutputSynchronizerDelegate {
public:
    virtual ~CaptureDataOutputSynchronizerDelegate() = default;
    virtual void dataOutputSynchronizer(CaptureDataOutputSynchronizer& synchronizer,
                                        const SynchronizedDataCollection& collection) = 0;
};

// Joins the data of several outputs of one session and reports it together, one capture moment at a
// time, on the delegate's queue. While the delegate is still busy with (or has not yet been given)
// one moment, newer ones are discarded as late rather than queued, when the video output asks for
// that (it does by default); otherwise a few are queued.
class CaptureDataOutputSynchronizer : public std::enable_shared_from_this<CaptureDataOutputSynchronizer> {
public:
    // Takes the outputs over from any earlier synchronizer.
    static std::shared_ptr<CaptureDataOutputSynchronizer> make(std::vector<std::shared_ptr<CaptureOutput>> dataOutputs);

    const std::vector<std::shared_ptr<CaptureOutput>>& dataOutputs() const { return outputs_; }
    // The delegate is held weakly.
    void setDelegate(std::weak_ptr<CaptureDataOutputSynchronizerDelegate> delegate, platform::DispatchQueue queue);
    std::optional<platform::DispatchQueue> delegateCallbackQueue() const;
    // Capture moments discarded because the delegate was behind.
    std::uint64_t lateDiscardCount() const { return lateDiscards_.load(); }

    explicit CaptureDataOutputSynchronizer(std::vector<std::shared_ptr<CaptureOutput>> dataOutputs);

private:
    friend class CaptureSession;
    void deliver(SynchronizedDataCollection collection, bool discardLate);

    const std::vector<std::shared_ptr<CaptureOutput>> outputs_;
    mutable std::mutex mutex_;
    std::weak_ptr<CaptureDataOutputSynchronizerDelegate> delegate_;
    std::optional<platform::DispatchQueue> queue_;
    std::atomic<int> pending_{0};
    std::atomic<std::uint64_t> lateDiscards_{0};
};

}  // namespace platform::av
