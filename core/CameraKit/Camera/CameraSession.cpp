/*
 * Runs the camera and turns its synchronized video and depth deliveries into published frames,
 * poses, feedback and overlays. make() builds the pipeline and then reads the permission, which
 * switches the capture on or off. Deliveries arrive on the vision queue, are paired with their
 * calibration and sent through a subject to three subscriptions on the main queue; one of these
 * runs detectPoses(), which queues a detection back on the vision queue and draws the poses of an
 * earlier one. Starts and stops of the capture go through a queue of their own. pipelineMutex_
 * guards the output and subject that a rebuild swaps while deliveries may be coming in.
 */
#include "core/CameraKit/Camera/CameraSession.hpp"

#include "platform/device/DeviceOrientation.hpp"

#include <algorithm>
#include <exception>
#include <iostream>
#include <mutex>
#include <utility>

#include "core/CameraKit/Camera/Extensions/CaptureDeviceConfiguration.hpp"
#include "core/CameraKit/Camera/Extensions/CaptureVideoDataOutputPixelFormat.hpp"
#include "platform/av/AuthorizationStatus.hpp"
#include "platform/av/MediaType.hpp"
#include "platform/av/PixelBuffer.hpp"
#include "platform/foundation/DesignTimePreview.hpp"

#include "core/CameraKit/Posing/Approval/DetectionFeedbackGenerator.hpp"
#include "core/CameraKit/Posing/Detection/PoseOverlay.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/FrameBuffers.hpp"
#include "platform/vision/BodyPoseDetector.hpp"
#include "platform/vision/ImageRequestHandler.hpp"

namespace ovrix {

using platform::Bitmap;
using platform::vision::DetectHumanBodyPoseRequest;

// Shared between the session and the request work items on the vision queue, so that a work item
// never needs the session itself. At most one request runs and one frame waits; a newer frame
// replaces the waiting one, so a slow detector cannot pile up frames. While the camera is switched
// off (the capture ended, or the permission went) frames are not taken, the waiting one is dropped
// and a request queued before runs and says nothing: nothing of it comes after the capture's end,
// when the detector may be gone.
struct CameraSession::VisionRequests {
    mutable std::mutex slotMutex;  // held only while a reference is copied in or out
    std::shared_ptr<const DetectHumanBodyPoseRequest> latest;

    std::mutex scheduleMutex;  // also held while a request's failure is said, so none is after stop()
    // True from the moment a request is queued until one ends with no frame waiting, so it also
    // covers the time a request spends in the queue.
    bool running = false;
    bool taking = true;
    std::optional<Bitmap> waiting;

    // The caller gets its own reference, so a request it is still reading outlives a newer
    // store().
    std::shared_ptr<const DetectHumanBodyPoseRequest> load() const {
        std::lock_guard lock(slotMutex);
        return latest;
    }
    void store(std::shared_ptr<const DetectHumanBodyPoseRequest> request) {
        std::lock_guard lock(slotMutex);
        latest = std::move(request);
    }
    // Leaves running alone: a request already queued or under way clears it itself. Clearing it
    // here would let a quick resume() and submit() queue a second request beside the first.
    void stop() {
        std::lock_guard lock(scheduleMutex);
        taking = false;
        waiting.reset();
    }
    void resume() {
        std::lock_guard lock(scheduleMutex);
        taking = true;
    }

    // The test and the setting of running happen under one lock, so two callers cannot both start
    // a request. If frames 2 and 3 arrive while the request for frame 1 runs, 2 is parked and then
    // overwritten by 3, and the next request looks at 3.
    static void submit(const std::shared_ptr<VisionRequests>& self, const platform::DispatchQueue& queue, Bitmap image) {
        {
            std::lock_guard lock(self->scheduleMutex);
            if (!self->taking) return;
            if (self->running) {
                self->waiting = std::move(image);
                return;
            }
            self->running = true;
        }
        // The work item holds the shared state, the queue and the image itself, so it can still
        // run after the session has been destroyed.
        queue.async([self, queue, image = std::move(image)] { run(self, queue, image); });
    }

    static void run(const std::shared_ptr<VisionRequests>& self, const platform::DispatchQueue& queue, const Bitmap& image) {
        // The detector is taken while frames are: one taken then serves the request to its end.
        std::shared_ptr<platform::vision::BodyPoseDetector> detector;
        {
            std::lock_guard lock(self->scheduleMutex);
            if (!self->taking) {
                // Without this reset, submit() would go on parking frames after a resume(), with
                // no request left to pick them up.
                self->running = false;
                return;
            }
            detector = platform::vision::BodyPoseDetector::installed();
        }
        // Each run fills a new request and stores it only once perform() has returned. Readers of
        // load() therefore never see one that is half done, and after a failure the last good
        // request stays in place.
        auto request = std::make_shared<DetectHumanBodyPoseRequest>();
        try {
            platform::vision::ImageRequestHandler(image, std::move(detector)).perform({request.get()});
            self->store(std::move(request));
        } catch (const std::exception& error) {
            std::lock_guard lock(self->scheduleMutex);
            if (self->taking) std::cerr << "Human Pose Request failed: " << platform::reasonOf(error) << '\n';
        }
        std::optional<Bitmap> next;
        {
            // Taking the waiting frame and clearing running must be one step. Between two separate
            // locks, submit() could still see running as true and park a frame that nobody would
            // fetch.
            std::lock_guard lock(self->scheduleMutex);
            next.swap(self->waiting);
            if (!next) self->running = false;
        }
        // Queued behind whatever else waits on the queue (camera deliveries), not run in a loop here.
        if (next) queue.async([self, queue, image = std::move(*next)] { run(self, queue, image); });
    }
};

// Outside design-time previews the session starts out enabled, before any permission is read,
// because configureCaptureSession() builds nothing while it is disabled and make() calls it first.
// The vision queue serves both the detection requests and the synchronizer's deliveries.
CameraSession::CameraSession(PoseTheme poseTheme)
    : poseTheme_(std::make_shared<const PoseTheme>(std::move(poseTheme))),
      videoCaptureQueue_("Video Capture Queue"),
      visionQueue_("Vision Queue", platform::QualityOfService::userInitiated),
      visionRequests_(std::make_shared<VisionRequests>()),
      captureSession_(platform::av::CaptureSession::make()),
      depthDataOutput_(std::make_shared<platform::av::CaptureDepthDataOutput>()),
      isEnabled_(!platform::DesignTimePreview::isOn()) {}

CameraSession::~CameraSession() = default;

std::shared_ptr<const DetectHumanBodyPoseRequest> CameraSession::humanBodyPoseRequest() const {
    return visionRequests_->load();
}

// Replaces the result the next frame will read; the next detection to complete overwrites it in
// turn.
void CameraSession::setHumanBodyPoseRequest(std::shared_ptr<const DetectHumanBodyPoseRequest> request) {
    visionRequests_->store(std::move(request));
}

// The poses are published first because drawPose() reads them back from the property. Whenever it
// has nothing to draw, be it the detection state or a failed drawing, the transparent picture
// takes its place.
std::optional<Bitmap> CameraSession::detectPoses(const Bitmap& image) {
    poses = findPosesInFrame(image);
    if (auto overlay = drawPose(image)) return overlay;
    return drawEmptyFrame(image);
}

std::optional<std::vector<Pose>> CameraSession::findPosesInFrame(const Bitmap& image) {
    // The latest request completed before this frame's own is queued, so the poses always come from an
    // earlier frame, never by a race from this one.
    const auto request = visionRequests_->load();
    VisionRequests::submit(visionRequests_, visionQueue_, image);
    // Until a first request has completed there is no result at all, which is told apart from a
    // result without poses.
    if (!request) return std::nullopt;
    const platform::Size size{static_cast<double>(image.pixelWidth()), static_cast<double>(image.pixelHeight())};
    return Pose::from(request->results(), size, *poseTheme_);
}

// Updates the feedback that belongs to the current detection state; only the pose state yields a
// picture. Idle clears both feedbacks, so nothing from an earlier detection lingers.
std::optional<Bitmap> CameraSession::drawPose(const Bitmap& image) {
    switch (visionDetection) {
        case VisionDetectionState::idle:
            positionFeedback = std::nullopt;
            poseFeedback = std::nullopt;
            return std::nullopt;
        case VisionDetectionState::position: {
            const auto current = poses.get();
            // Without a detection result the last position feedback stays as it is.
            if (!current) return std::nullopt;
            const auto feedback = DetectionFeedbackGenerator::generateFeedback(current, true, false);
            // Assigned only on a change, so that receivers are not told the same feedback again
            // with every frame.
            if (positionFeedback.get() != feedback) positionFeedback = feedback;
            return std::nullopt;
        }
        case VisionDetectionState::pose: {
            const auto current = poses.get();
            // Unlike the position state, this one goes on without poses: the feedback generator is
            // given the empty value, and the overlay then comes out blank.
            const auto feedback = DetectionFeedbackGenerator::generateFeedback(current, true, true);
            // Taken from the feedback just computed, so the wireframe is drawn with the verdict on
            // the same poses it shows.
            const auto acceptability = mapPoseResultToAcceptability(feedback);
            if (poseFeedback.get() != feedback) poseFeedback = feedback;
            return drawPoses(current, image, acceptability);
        }
    }
    return std::nullopt;
}

// Draws the wireframes into a frame from overlayFrames_, which is picked by the image's pixel size
// at scale 1. Returns nothing if the canvas transform cannot be inverted or the platform reports
// an error; absent poses still give a valid, empty overlay.
std::optional<Bitmap> CameraSession::drawPoses(const std::optional<std::vector<Pose>>& poses, const Bitmap& image,
                                               const AcceptabilityMap& acceptability) {
    const double width = image.pixelWidth();
    const double height = image.pixelHeight();
    try {
        auto& frames = platform::FrameBuffers::ofSize(overlayFrames_, image.pixelWidth(), image.pixelHeight(), 1.0);
        bool drawn = false;
        Bitmap overlay = frames.draw(false, [&](platform::Canvas& canvas) {
            // Transparent but for the poses, as on a new canvas.
            canvas.setBlendMode(platform::BlendMode::clear);
            // In clear mode the fill erases whatever the reused frame held, and the black itself
            // leaves no trace. The mode must go back to normal before the poses are drawn, or they
            // would erase too.
            canvas.fill(platform::Path::rect({0, 0, width, height}), platform::Color::black());
            canvas.setBlendMode(platform::BlendMode::normal);
            // Undo the canvas's own transform: bottom-left origin, y up, one unit per pixel, as the
            // normalized coordinates of the vision service.
            const auto inverse = canvas.currentTransform().inverted();
            if (!inverse) return;
            canvas.concatenate(*inverse);
            // Normalized coordinates run from 0 to 1, so on a 720 by 1280 image the point (0.5,
            // 0.25) lands at (360, 320), counted from the bottom left.
            const auto toPixels = platform::AffineTransform::scale(width, height);
            if (poses) {
                for (const auto& pose : *poses) pose.drawWireframeToContext(canvas, toPixels, acceptability);
            }
            // Reached only when the whole drawing ran; the early return above leaves it false, and
            // the blank frame is then not passed off as an overlay.
            drawn = true;
        });
        if (!drawn) return std::nullopt;
        return overlay;
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

// Gives every part of the pose the same verdict and leaves the drawing to the overload above.
std::optional<Bitmap> CameraSession::drawPoses(const std::optional<std::vector<Pose>>& poses, const Bitmap& image,
                                               bool acceptable) {
    return drawPoses(poses, image, uniformAcceptability(acceptable));
}

std::optional<Bitmap> CameraSession::drawEmptyFrame(const Bitmap& image) {
    // Nothing to draw: one transparent picture serves every frame of its size (and its readers
    // work out once that nothing of it shows).
    if (!emptyOverlay_ || emptyOverlay_->pixelWidth() != image.pixelWidth() ||
        emptyOverlay_->pixelHeight() != image.pixelHeight()) {
        try {
            // A failure here leaves the cached picture of the former size in place; the size test
            // above keeps it from being used for this image.
            emptyOverlay_ = Bitmap::filled(image.pixelWidth(), image.pixelHeight(), platform::Color::clear());
        } catch (const platform::Error&) {
            return std::nullopt;
        }
    }
    return emptyOverlay_;
}

// ---- camera set-up, permission and frame pipeline ----

std::shared_ptr<CameraSession> CameraSession::make(PoseTheme poseTheme) {
    // The set-up cannot move into the constructor: it calls shared_from_this(), which throws
    // std::bad_weak_ptr until a shared_ptr owns the session.
    auto session = std::make_shared<CameraSession>(std::move(poseTheme));
    // In design-time previews nothing is configured and the permission is not read.
    if (platform::DesignTimePreview::isOn()) return session;
    session->createPublisher();
    session->checkPermissions();
    return session;
}

bool CameraSession::isEnabled() const { return isEnabled_.load(); }

// The flag is stored first, since a rebuild reads it. Frames are taken again before the start is
// queued, and refused before the stop is queued, so no detection begins for frames that still
// trickle in while the capture winds down.
void CameraSession::setIsEnabled(bool enabled) {
    isEnabled_.store(enabled);
    if (enabled) {
        visionRequests_->resume();
        enableCaptureSession();
    } else {
        visionRequests_->stop();
        disableCaptureSession();
    }
}

platform::av::CaptureDevice::Position CameraSession::cameraPosition() const { return cameraPosition_.load(); }

// A change of camera rebuilds the whole pipeline, because input and mirroring both depend on the
// position. It is stored first, as the rebuild reads it back.
void CameraSession::setCameraPosition(platform::av::CaptureDevice::Position position) {
    cameraPosition_.store(position);
    createPublisher();
}

platform::av::VideoOrientation CameraSession::orientation() const { return orientation_.load(); }

// The orientation is a setting of the capture connection, so it too takes effect through a
// rebuild.
void CameraSession::setOrientation(platform::av::VideoOrientation orientation) {
    orientation_.store(orientation);
    createPublisher();
}

bool CameraSession::horizontalFlip() const { return cameraPosition() == platform::av::CaptureDevice::Position::front; }

void CameraSession::toggleCameraSelection() {
    using Position = platform::av::CaptureDevice::Position;
    // A position other than back, not just front, switches to back.
    setCameraPosition(cameraPosition() == Position::back ? Position::front : Position::back);
}

void CameraSession::updateDeviceOrientation() {
    using platform::av::VideoOrientation;
    using platform::device::DeviceOrientation;
    switch (platform::device::currentDeviceOrientation()) {
        case DeviceOrientation::portraitUpsideDown: setOrientation(VideoOrientation::portraitUpsideDown); break;
        // The device turned left shows the picture turned right, and the other way round.
        case DeviceOrientation::landscapeLeft: setOrientation(VideoOrientation::landscapeRight); break;
        case DeviceOrientation::landscapeRight: setOrientation(VideoOrientation::landscapeLeft); break;
        // A reading not named above falls back to portrait.
        default: setOrientation(VideoOrientation::portrait); break;
    }
}

// Maps the platform's answer to the published status and switches the capture to match. Only an
// undecided permission asks the user; until the answer arrives, neither the status nor the enabled
// flag is touched here.
void CameraSession::checkPermissions() {
    using platform::av::AuthorizationStatus;
    switch (platform::av::CaptureDevice::authorizationStatus(platform::av::MediaType::video)) {
        case AuthorizationStatus::notDetermined:
            // The answer comes on a thread of the platform's. It lands on the main queue, as every
            // other published change of the camera: a published value reaches its receivers before
            // it is stored, so a reader woken by a receiver on another thread could find the old one.
            platform::av::CaptureDevice::requestAccess(
                platform::av::MediaType::video, [weak = weak_from_this()](bool granted) {
                    platform::DispatchQueue::main().async([weak, granted] {
                        // The session is held weakly while the user decides, so an open question
                        // does not keep it alive; an answer that comes too late is dropped.
                        auto self = weak.lock();
                        if (!self) return;
                        self->setIsEnabled(granted);
                        self->status = granted ? CameraPermissionStatus::authorized : CameraPermissionStatus::denied;
                    });
                });
            break;
        case AuthorizationStatus::restricted:
            status = CameraPermissionStatus::restricted;
            setIsEnabled(false);
            break;
        case AuthorizationStatus::denied:
            status = CameraPermissionStatus::denied;
            setIsEnabled(false);
            break;
        case AuthorizationStatus::authorized:
            status = CameraPermissionStatus::authorized;
            setIsEnabled(true);
            break;
        default:
            status = CameraPermissionStatus::notDetermined;
            setIsEnabled(false);
            break;
    }
}

// The running state is checked when the work item runs, not when it is queued, since items queued
// earlier may change it in between. The item holds the session strongly, so the session lives at
// least until the item is done.
void CameraSession::enableCaptureSession() {
    videoCaptureQueue_.async([self = shared_from_this()] {
        if (!self->captureSession_->isRunning()) self->captureSession_->startRunning();
    });
}

void CameraSession::disableCaptureSession() {
    videoCaptureQueue_.async([self = shared_from_this()] {
        if (self->captureSession_->isRunning()) self->captureSession_->stopRunning();
    });
}

// Rebuilds the session's input and outputs and returns the new video output, or null when the
// session is disabled or the set-up was refused. A null tells createPublisher() to leave its own
// members as they are.
std::shared_ptr<platform::av::CaptureVideoDataOutput> CameraSession::configureCaptureSession() {
    disableCaptureSession();
    if (!isEnabled()) return nullptr;

    // Changes made from here on are applied together at commitConfiguration(), which every path
    // below must reach.
    captureSession_->beginConfiguration();
    // Whatever the outcome: commit, then queue the start. Not from a destructor: queuing allocates,
    // and memory that runs out there must come out as std::bad_alloc, not end the process.
    const auto commitAndStart = [this] {
        captureSession_->commitConfiguration();
        enableCaptureSession();
    };
    std::shared_ptr<platform::av::CaptureVideoDataOutput> output;
    try {
        captureSession_->setSessionPreset(platform::av::SessionPreset::hd1280x720);
        auto input = createCameraInput(cameraPosition(), 30.0);
        output = withPixelFormatType(platform::av::pixelFormatType32BGRA);
        if (!configureCaptureConnection(input, output)) output = nullptr;
    } catch (...) {
        // An exception must not leave the configuration open, so it is committed before the
        // exception travels on.
        commitAndStart();
        throw;
    }
    commitAndStart();
    return output;
}

// Swaps the session's input and outputs for the given ones and returns false at the first
// requirement not met. The caller must have opened a configuration and must commit it whatever the
// result.
bool CameraSession::configureCaptureConnection(const std::shared_ptr<platform::av::CaptureDeviceInput>& input,
                                               const std::shared_ptr<platform::av::CaptureVideoDataOutput>& output) {
    using platform::av::MediaType;
    if (!input || !output) return false;
    for (const auto& existing : captureSession_->inputs()) captureSession_->removeInput(existing);
    for (const auto& existing : captureSession_->outputs()) captureSession_->removeOutput(existing);

    if (!captureSession_->canAddInput(input)) {
        std::cout << "The camera input isn't compatible with the capture session." << std::endl;
        return false;
    }
    captureSession_->addInput(input);
    captureSession_->addOutput(output);
    const auto outputs = captureSession_->outputs();
    // The one depth output is used again in every rebuild. The loop above took it off with the old
    // video output, so it is put back here, and the search keeps it from being added twice.
    if (std::find(outputs.begin(), outputs.end(), depthDataOutput_) == outputs.end()) {
        captureSession_->addOutput(depthDataOutput_);
    }

    depthDataOutput_->setFilteringEnabled(false);
    // Late depth data is dropped rather than queued, as late video frames are further down, so
    // slow handling costs frames instead of building up delay.
    depthDataOutput_->setAlwaysDiscardsLateDepthData(true);
    // A missing depth connection is only reported at this point; it is the count below that
    // refuses the set-up.
    if (const auto depthConnection = depthDataOutput_->connection(MediaType::depthData)) {
        depthConnection->setEnabled(true);
    } else {
        std::cout << "No AVCaptureConnection" << std::endl;
    }

    const auto connections = captureSession_->connections();
    // One connection for video and one for depth are expected. A camera without depth data, for
    // example, would leave just one, and the set-up ends with false.
    if (connections.size() != 2) {
        std::cout << "The capture session has " << connections.size() << " connections instead of 2." << std::endl;
        return false;
    }
    const auto connection = connections.front();
    if (!connection) {
        std::cout << "Getting the first/only capture-session connection shouldn't fail." << std::endl;
        return false;
    }
    // AVFoundation raises an exception for a setting the connection does not support, hence the
    // question before each of them.
    if (connection->isVideoOrientationSupported()) connection->setVideoOrientation(orientation());
    if (connection->isVideoMirroringSupported()) connection->setVideoMirrored(horizontalFlip());
    if (connection->isVideoStabilizationSupported()) {
        connection->setPreferredVideoStabilizationMode(videoStabilizationEnabled
                                                           ? platform::av::VideoStabilizationMode::standard
                                                           : platform::av::VideoStabilizationMode::off);
    }
    output->setAlwaysDiscardsLateVideoFrames(true);
    // This makes the camera attach the intrinsic matrix to each video sample; without that
    // attachment CameraBuffer::cameraInfo() returns nothing.
    if (connection->isCameraIntrinsicMatrixDeliverySupported()) connection->setCameraIntrinsicMatrixDeliveryEnabled(true);
    return true;
}

// Configures the capture, then puts a new synchronizer, subject and set of subscriptions in place
// of the old ones. It runs once from make() and again for every change of position or orientation.
void CameraSession::createPublisher() {
    auto output = configureCaptureSession();
    if (!output) return;  // the previous pipeline, if any, stays

    auto synchronizer = platform::av::CaptureDataOutputSynchronizer::make({output, depthDataOutput_});
    auto subject = std::make_shared<platform::PassthroughSubject<FramePair>>();
    {
        // Output and subject change together under the lock, so a delivery on the vision queue
        // cannot pair the old output with the new subject. This comes before the delegate is set,
        // so the first delivery already finds them.
        std::lock_guard lock(pipelineMutex_);
        videoDataOutput_ = output;
        outputSynchronizer_ = synchronizer;
        framePublisher_ = subject;
    }
    synchronizer->setDelegate(std::weak_ptr<platform::av::CaptureDataOutputSynchronizerDelegate>(shared_from_this()),
                              visionQueue_);

    // Each subscription hops to the main queue and converts the frame by itself.
    const std::weak_ptr<CameraSession> weak = weak_from_this();
    // Holds subject by reference, so it must not be used beyond this function. The closures it
    // hands to the subscriptions capture the session only weakly; a strong reference would form a
    // cycle, as the session owns the subscriptions.
    const auto buffers = [&subject, weak] {
        return subject->receive(platform::DispatchQueue::main())
            .compactMap([weak](const FramePair& pair) -> std::optional<CameraBuffer> {
                if (!weak.lock()) return std::nullopt;
                auto image = imageFromBuffer(*pair.buffer);
                if (!image) return std::nullopt;
                return CameraBuffer(pair.buffer, std::move(*image), pair.calibrationData);
            });
    };
    bufferCancellable_ = buffers().sink([weak](const CameraBuffer& buffer) {
        if (auto self = weak.lock()) self->cameraBuffer = buffer;
    });
    // The bitmap in rawFrame comes from a conversion separate from the one for cameraBuffer, so
    // the two need not share pixels even for the same sample.
    frameCancellable_ = buffers().sink([weak](const CameraBuffer& buffer) {
        if (auto self = weak.lock()) self->rawFrame = buffer.frame();
    });
    // Here detectPoses() runs on the main queue, so the poses and feedback it publishes change
    // there too. A frame for which it returns nothing leaves the last processedFrame standing.
    frameProcessingChain_ = buffers()
                                .compactMap([weak](const CameraBuffer& buffer) -> std::optional<Bitmap> {
                                    auto self = weak.lock();
                                    if (!self) return std::nullopt;
                                    return self->detectPoses(buffer.frame());
                                })
                                .sink([weak](const Bitmap& overlay) {
                                    if (auto self = weak.lock()) self->processedFrame = overlay;
                                });
}

// A sample without pixels is reported and skipped; the subscription's compactMap drops the empty
// result.
std::optional<Bitmap> CameraSession::imageFromBuffer(const platform::av::SampleBuffer& buffer) {
    const auto& pixels = buffer.imageBuffer();
    if (!pixels) {
        std::cout << "The frame doesn't have an underlying image buffer." << std::endl;
        return std::nullopt;
    }
    return platform::av::createImageFromPixelBuffer(*pixels);
}

// Called on the vision queue for each synchronized delivery. It passes on a pair only when both
// halves arrived whole and the depth data carries a calibration; a good video sample whose depth
// data was dropped is therefore discarded. Of the depth data only the calibration goes further.
void CameraSession::dataOutputSynchronizer(platform::av::CaptureDataOutputSynchronizer&,
                                           const platform::av::SynchronizedDataCollection& collection) {
    std::shared_ptr<platform::av::CaptureVideoDataOutput> video;
    std::shared_ptr<platform::PassthroughSubject<FramePair>> subject;
    {
        // Copies the references and lets go of the lock before sending, so that no receiver runs
        // while it is held. The copies also keep both objects alive if a rebuild replaces them
        // meanwhile.
        std::lock_guard lock(pipelineMutex_);
        video = videoDataOutput_;
        subject = framePublisher_;
    }
    if (!video) return;
    const auto* depth = collection.depthData(*depthDataOutput_);
    if (!depth) return;
    const auto* sample = collection.sampleBufferData(*video);
    if (!sample) return;
    if (depth->depthDataWasDropped || sample->sampleBufferWasDropped) return;
    if (!depth->depthData || !sample->sampleBuffer) return;
    auto calibration = depth->depthData->cameraCalibrationData;
    if (!calibration) return;
    if (subject) subject->send(FramePair{sample->sampleBuffer, std::move(calibration)});
}

}  // namespace ovrix
