/*
 * Paces a camera against a clock and moves its frames to a synchronizer. Each clock tick books the
 * next one and queues takeFrame on the frame queue, which asks the device's frame source for a
 * frame and delivers the result. Settings, connections and run state sit behind mutex_, and
 * takeFrame copies what it needs so that the capture runs without that mutex. A generation number,
 * changed by every effective start and stop, makes ticks and queued frames from an earlier run
 * give up.
 */
#include "platform/av/CaptureSession.hpp"

#include <algorithm>

#include "platform/av/AuthorizationStatus.hpp"
#include "platform/av/CameraError.hpp"
#include "platform/av/CaptureDataOutputSynchronizer.hpp"
#include "platform/av/CaptureDepthDataOutput.hpp"
#include "platform/av/CaptureVideoDataOutput.hpp"

namespace platform::av {
namespace {

constexpr double defaultFrameDuration = 1.0 / 30.0;

std::pair<int, int> landscapeSize(SessionPreset preset) {
    switch (preset) {
        case SessionPreset::vga640x480: return {640, 480};
        case SessionPreset::high:
        case SessionPreset::hd1280x720: return {1280, 720};
    }
    // Reached only for a value outside the enumerators; it gets the same size as `high`.
    return {1280, 720};
}

bool isPortrait(VideoOrientation orientation) {
    return orientation == VideoOrientation::portrait || orientation == VideoOrientation::portraitUpsideDown;
}

}  // namespace

std::shared_ptr<CaptureSession> CaptureSession::make() { return std::make_shared<CaptureSession>(); }

CaptureSession::CaptureSession() : frameQueue_("Camera Frame Queue", platform::QualityOfService::userInitiated) {}

CaptureSession::~CaptureSession() {
    std::lock_guard lock(mutex_);
    // Pending ticks hold only a weak reference, so cancelling merely spares the clock a tick that
    // would do nothing.
    if (clock_ && scheduled_ != 0) clock_->cancel(scheduled_);
}

void CaptureSession::beginConfiguration() {
    std::lock_guard lock(mutex_);
    ++configurationDepth_;
}

void CaptureSession::commitConfiguration() {
    std::lock_guard lock(mutex_);
    // An unmatched commit is ignored. If the count fell to -1, the next begin would bring it only
    // to 0 and frames would keep flowing during that configuration.
    if (configurationDepth_ > 0) --configurationDepth_;
}

SessionPreset CaptureSession::sessionPreset() const {
    std::lock_guard lock(mutex_);
    return preset_;
}

void CaptureSession::setSessionPreset(SessionPreset preset) {
    std::lock_guard lock(mutex_);
    preset_ = preset;
}

std::vector<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
}

std::vector<std::shared_ptr<CaptureOutput>> CaptureSession::outputs() const {
    std::lock_guard lock(mutex_);
    return outputs_;
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
    std::lock_guard lock(mutex_);
    return input && input->device() && inputs_.empty();
}

void CaptureSession::addInput(std::shared_ptr<CaptureDeviceInput> input) {
    if (!canAddInput(input)) platform::raise(CameraError::cannotAddInput);
    std::lock_guard lock(mutex_);
    inputs_.push_back(std::move(input));
    updateConnections();
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    std::lock_guard lock(mutex_);
    // A running session without an input keeps ticking at the default rate, but takeFrame returns
    // early until an input is added.
    std::erase(inputs_, input);
    updateConnections();
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureOutput>& output) const {
    std::lock_guard lock(mutex_);
    return output && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void CaptureSession::addOutput(std::shared_ptr<CaptureOutput> output) {
    if (!canAddOutput(output)) platform::raise(CameraError::cannotAddOutput);
    std::lock_guard lock(mutex_);
    outputs_.push_back(std::move(output));
    updateConnections();
}

void CaptureSession::removeOutput(const std::shared_ptr<CaptureOutput>& output) {
    std::lock_guard lock(mutex_);
    std::erase(outputs_, output);
    updateConnections();
}

std::vector<std::shared_ptr<CaptureConnection>> CaptureSession::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

// Rebuilds the connection list from the current input and outputs; the caller must hold mutex_.
// Output mutexes are taken inside mutex_ here, so code holding an output's mutex must not call
// into the session.
void CaptureSession::updateConnections() {
    // Existing connections keep their settings while both ends stay in the session.
    std::vector<std::shared_ptr<CaptureConnection>> next;
    const auto input = inputs_.empty() ? nullptr : inputs_.front();
    if (input) {
        const auto& device = *input->device();
        for (const auto& output : outputs_) {
            const MediaType type = output->outputMediaType();
            if (!device.hasMediaType(type)) continue;
            const auto existing = std::find_if(connections_.begin(), connections_.end(), [&](const auto& c) {
                return c->input() == input && c->output() == output && c->mediaType() == type;
            });
            next.push_back(existing != connections_.end()
                               ? *existing
                               : std::make_shared<CaptureConnection>(input, output, type,
                                                                     device.connectionCapabilities()));
        }
    }
    // Clearing through the old list first also empties outputs that have just been removed, which
    // the new list no longer mentions.
    for (const auto& connection : connections_) {
        if (const auto output = connection->output()) {
            std::lock_guard lock(output->mutex_);
            output->connections_.clear();
        }
    }
    for (const auto& connection : next) {
        const auto output = connection->output();
        std::lock_guard lock(output->mutex_);
        output->connections_.push_back(connection);
    }
    connections_ = std::move(next);
}

bool CaptureSession::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void CaptureSession::startRunning() {
    std::lock_guard lock(mutex_);
    if (running_) return;
    running_ = true;
    // The generation, clock, start time and frame counter must all be set before scheduling, which
    // reads each of them.
    ++generation_;
    clock_ = platform::Clock::current();
    startTime_ = clock_->now();
    nextFrame_ = 0;
    scheduleNextFrame();
}

void CaptureSession::stopRunning() {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    running_ = false;
    // Frames already queued fail the generation check in takeFrame. Nothing is waited for here, so
    // a frame already past that check may still be delivered afterwards.
    ++generation_;
    if (clock_ && scheduled_ != 0) clock_->cancel(scheduled_);
    scheduled_ = 0;
}

// Books one tick; the caller must hold mutex_ with clock_ set. At 30 frames per second, frame 0
// falls due 1/30 s after the start and frame 2 at 3/30 s, so late ticks add no drift.
void CaptureSession::scheduleNextFrame() {
    double interval = defaultFrameDuration;
    if (!inputs_.empty()) {
        const auto duration = inputs_.front()->device()->activeVideoMinFrameDuration();
        // An invalid, zero or negative duration keeps the default interval, so a tick is never due
        // at the start time itself.
        if (duration.isValid() && duration.seconds() > 0) interval = duration.seconds();
    }
    // Whole frame intervals from the start, so frames keep their phase.
    const auto due = startTime_ + platform::durationFrom(interval) * (nextFrame_ + 1);
    // The weak reference keeps a booked tick from prolonging the session's life. It is empty
    // unless a shared_ptr owns the session, and then ticks do nothing.
    std::weak_ptr<CaptureSession> weakSelf = weak_from_this();
    const auto generation = generation_;
    scheduled_ = clock_->schedule(due, [weakSelf, generation] {
        if (const auto self = weakSelf.lock()) self->frameFellDue(generation);
    });
}

void CaptureSession::frameFellDue(std::uint64_t generation) {
    std::int64_t frameNumber = 0;
    platform::TimePoint due;
    {
        std::lock_guard lock(mutex_);
        if (!running_ || generation != generation_) return;
        // The counter advances before the next tick is booked, because the due time is computed
        // from it. Skipped frames use up their number too, so a source can see gaps.
        frameNumber = nextFrame_++;
        due = clock_->now();
        scheduleNextFrame();
    }
    // The flag is set from queueing until the frame is done, so at most one frame waits or runs
    // and a slow source cannot build up a backlog.
    if (taking_.exchange(true)) {
        skipped_.fetch_add(1);
        return;
    }
    std::weak_ptr<CaptureSession> weakSelf = weak_from_this();
    frameQueue_.async([weakSelf, generation, frameNumber, due] {
        const auto self = weakSelf.lock();
        if (!self) return;
        // Clears the flag on every way out of takeFrame, early returns and exceptions included;
        // otherwise all later frames would be skipped.
        struct Done {
            CaptureSession& session;
            ~Done() { session.taking_.store(false); }
        } done{*self};
        self->takeFrame(generation, frameNumber, due);
    });
}

void CaptureSession::takeFrame(std::uint64_t generation, std::int64_t frameNumber, platform::TimePoint due) {
    std::shared_ptr<CaptureDevice> device;
    std::shared_ptr<CaptureVideoDataOutput> videoOutput;
    std::shared_ptr<CaptureConnection> videoConnection;
    std::shared_ptr<CaptureDepthDataOutput> depthOutput;
    std::shared_ptr<CaptureConnection> depthConnection;
    SessionPreset preset;
    platform::TimePoint start;
    {
        std::lock_guard lock(mutex_);
        // Checked again because the session may have changed while the block was queued. An open
        // configuration drops the frame rather than delaying it.
        if (!running_ || generation != generation_ || configurationDepth_ > 0 || inputs_.empty()) return;
        device = inputs_.front()->device();
        for (const auto& connection : connections_) {
            const auto output = connection->output();
            if (!connection->isEnabled() || !output) continue;
            // The first enabled video output and the first enabled depth output win; further ones
            // of the same kind are passed over.
            if (auto video = std::dynamic_pointer_cast<CaptureVideoDataOutput>(output); video && !videoOutput) {
                videoOutput = std::move(video);
                videoConnection = connection;
            } else if (auto depth = std::dynamic_pointer_cast<CaptureDepthDataOutput>(output); depth && !depthOutput) {
                depthOutput = std::move(depth);
                depthConnection = connection;
            }
        }
        preset = preset_;
        start = startTime_;
    }
    // Like a phone's system, the camera gives nothing while the person has refused it.
    if (!CameraAuthorization::allowsCapture() || !videoOutput) return;
    const auto source = device->frameSource();
    std::shared_ptr<CaptureDataOutputSynchronizer> synchronizer;
    {
        // The video output alone decides which synchronizer is used, so depth is delivered only if
        // that synchronizer lists the depth output as well.
        std::lock_guard lock(videoOutput->mutex_);
        synchronizer = videoOutput->synchronizer_.lock();
    }
    if (!source || !synchronizer) return;

    FrameRequest request;
    request.frameNumber = frameNumber;
    request.time = due;
    // Time since the session started, with clock ticks counted as nanoseconds: 500,000,000 ticks
    // over a billion is half a second.
    request.presentationTimeStamp = MediaTime{(due - start).count(), 1'000'000'000};
    request.orientation = videoConnection->isVideoOrientationSupported() ? videoConnection->videoOrientation()
                                                                         : VideoOrientation::landscapeRight;
    const auto [w, h] = landscapeSize(preset);
    // Presets are landscape sizes, so portrait swaps them: 1280 by 720 becomes 720 wide and 1280
    // high.
    request.width = isPortrait(request.orientation) ? h : w;
    request.height = isPortrait(request.orientation) ? w : h;
    request.mirrored = videoConnection->isVideoMirroringSupported() && videoConnection->isVideoMirrored();
    request.deliversIntrinsicMatrix = videoConnection->isCameraIntrinsicMatrixDeliverySupported() &&
                                      videoConnection->isCameraIntrinsicMatrixDeliveryEnabled();
    // Without an enabled depth output the format stays empty, which tells the source to make no
    // depth frame.
    if (depthOutput) request.depthFormat = device->activeDepthDataFormat();

    const CapturedFrame frame = source->captureFrame(request);
    SynchronizedDataCollection collection;
    // A dropped frame is added even without data, so the receiver learns of the drop. An output
    // with neither data nor a drop is left out.
    for (const auto& output : synchronizer->dataOutputs()) {
        if (output == videoOutput && (frame.video || frame.videoDropped)) {
            collection.add(*output, SynchronizedSampleBufferData{frame.video, frame.videoDropped});
        } else if (output == depthOutput && (frame.depth || frame.depthDropped)) {
            collection.add(*output, SynchronizedDepthData{frame.depth, frame.depthDropped});
        }
    }
    if (collection.count() == 0) return;
    synchronizer->deliver(std::move(collection), videoOutput->alwaysDiscardsLateVideoFrames());
}

// Queues an empty block behind the frames already waiting and returns once it has run.
void CaptureSession::waitForPendingFrames() const {
    frameQueue_.sync([] {});
}

}  // namespace platform::av
