#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/av/CaptureConnection.hpp"
#include "platform/av/CaptureDeviceInput.hpp"
#include "platform/av/CaptureOutput.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

namespace platform::av {

enum class SessionPreset { high, hd1280x720, vga640x480 };

// Runs one camera input into its outputs. While running, the session takes a frame from its input
// device every frame duration of the current clock (the device's active minimum frame duration, 30
// per second by default) on a thread of its own, and hands it to the outputs' synchronizer. No frame
// is taken while a configuration is open, while the camera permission is denied or restricted, or
// while the previous frame is still being taken. Thread-safe.
class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
public:
    static std::shared_ptr<CaptureSession> make();
    CaptureSession();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Changes between these two take effect together; they nest.
    void beginConfiguration();
    void commitConfiguration();

    SessionPreset sessionPreset() const;
    void setSessionPreset(SessionPreset preset);

    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs() const;
    std::vector<std::shared_ptr<CaptureOutput>> outputs() const;
    // One camera at a time: false when an input is already there.
    bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
    // Throws TypedError<CameraError>::cannotAddInput when canAddInput is false.
    void addInput(std::shared_ptr<CaptureDeviceInput> input);
    void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
    bool canAddOutput(const std::shared_ptr<CaptureOutput>& output) const;
    // Throws TypedError<CameraError>::cannotAddOutput for an output already in the session.
    void addOutput(std::shared_ptr<CaptureOutput> output);
    void removeOutput(const std::shared_ptr<CaptureOutput>& output);

    // One connection per output that the input's device can feed, in the order the outputs were added.
    std::vector<std::shared_ptr<CaptureConnection>> connections() const;

    bool isRunning() const;
    void startRunning();
    void stopRunning();

    // Waits until every frame that has fallen due on the clock has been taken and handed to its
    // synchronizer's queue (tests step the manual clock, then call this). Not from the frame thread.
    void waitForPendingFrames() const;
    // Frames not taken because the previous one was still being taken.
    std::uint64_t skippedFrameCount() const { return skipped_.load(); }

private:
    void updateConnections();
    void scheduleNextFrame();
    void frameFellDue(std::uint64_t generation);
    void takeFrame(std::uint64_t generation, std::int64_t frameNumber, platform::TimePoint due);

    mutable std::mutex mutex_;
    SessionPreset preset_ = SessionPreset::high;
    int configurationDepth_ = 0;
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
    std::vector<std::shared_ptr<CaptureOutput>> outputs_;
    std::vector<std::shared_ptr<CaptureConnection>> connections_;

    bool running_ = false;
    std::uint64_t generation_ = 0;  // each start begins a new one, so old ticks find nothing to do
    std::shared_ptr<platform::Clock> clock_;
    platform::Clock::WorkId scheduled_ = 0;
    platform::TimePoint startTime_{};
    std::int64_t nextFrame_ = 0;
    std::atomic<bool> taking_{false};
    std::atomic<std::uint64_t> skipped_{0};
    platform::DispatchQueue frameQueue_;
};

}  // namespace platform::av
