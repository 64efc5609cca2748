#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/CameraKit/Camera/CameraBuffer.hpp"
#include "core/CameraKit/Camera/CameraPermissionStatus.hpp"

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "core/CameraKit/Posing/Detection/Pose.hpp"
#include "core/CameraKit/Posing/Detection/PoseTheme.hpp"
#include "core/CameraKit/Posing/Detection/VisionDetectionState.hpp"
#include "platform/av/CaptureDataOutputSynchronizer.hpp"
#include "platform/av/CaptureDepthDataOutput.hpp"
#include "platform/av/CaptureDevice.hpp"
#include "platform/av/CaptureDeviceInput.hpp"
#include "platform/av/CaptureSession.hpp"
#include "platform/av/CaptureVideoDataOutput.hpp"
#include "platform/av/VideoOrientation.hpp"
#include "platform/combine/AnyCancellable.hpp"
#include "platform/combine/AnyPublisher.hpp"
#include "platform/combine/ObservableObject.hpp"
#include "platform/combine/PassthroughSubject.hpp"
#include "platform/combine/Published.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/FrameBuffers.hpp"
#include "platform/vision/DetectHumanBodyPoseRequest.hpp"

namespace ovrix {

// The camera session: runs the front depth camera (30 frames per second, 1280 × 720 BGRA video with
// synchronized 32-bit float depth), reads and asks for the camera permission, and turns every camera
// frame into the published camera buffer, raw frame, poses, verdict of the active step and the overlay
// shown over the camera picture. Made with make(); the published frame values change on the main
// thread, and so does `status` when the platform's permission answer comes (on a thread of its own).
class CameraSession : public platform::ObservableObject,
                      public platform::av::CaptureDataOutputSynchronizerDelegate,
                      public std::enable_shared_from_this<CameraSession> {
public:
    // The camera session; outside design-time preview mode (platform::DesignTimePreview) the
    // camera is configured, its frame pipeline built and a start queued, then the permission read
    // (or asked for).
    static std::shared_ptr<CameraSession> make(PoseTheme poseTheme);
    // Only the fields: no camera, no permission. make() is the way to get a working session.
    explicit CameraSession(PoseTheme poseTheme);
    ~CameraSession() override;

    // The camera's switch: every assignment queues a start (true) or a stop (false) of the capture.
    // Switched off, frames are no longer analysed: a body-pose request queued before is dropped, and
    // one under way says nothing when it fails, so nothing of them follows the capture's end.
    bool isEnabled() const;
    void setIsEnabled(bool enabled);
    // Which camera and which video orientation; every assignment rebuilds the whole pipeline.
    platform::av::CaptureDevice::Position cameraPosition() const;
    void setCameraPosition(platform::av::CaptureDevice::Position position);
    platform::av::VideoOrientation orientation() const;
    void setOrientation(platform::av::VideoOrientation orientation);
    // Mirrored video: exactly when the front camera is used.
    bool horizontalFlip() const;
    // Standard stabilization instead of none, read at each connection set-up.
    std::atomic<bool> videoStabilizationEnabled{false};
    // Back to front, anything else to back.
    void toggleCameraSelection();
    // Follows how the device is held; flat, unknown and portrait all give portrait.
    void updateDeviceOrientation();

    const std::shared_ptr<platform::av::CaptureSession>& captureSession() const noexcept { return captureSession_; }
    // Serial, "Video Capture Queue": every start and stop of the capture runs on it, in order.
    const platform::DispatchQueue& videoCaptureQueue() const noexcept { return videoCaptureQueue_; }

    // The camera permission as last read.
    platform::Published<CameraPermissionStatus> status{*this, CameraPermissionStatus::notDetermined};
    // The latest frame and its picture.
    platform::Published<std::optional<CameraBuffer>> cameraBuffer{*this};
    platform::Published<std::optional<platform::Bitmap>> rawFrame{*this};

    platform::AnyPublisher<CameraPermissionStatus> pub_status() const { return status.publisher(); }
    platform::AnyPublisher<std::optional<CameraBuffer>> pub_cameraBuffer() const { return cameraBuffer.publisher(); }
    platform::AnyPublisher<std::optional<platform::Bitmap>> pub_rawFrame() const { return rawFrame.publisher(); }

    // One synchronized video-and-depth capture, on the vision queue.
    void dataOutputSynchronizer(platform::av::CaptureDataOutputSynchronizer& synchronizer,
                                const platform::av::SynchronizedDataCollection& collection) override;

    // Every pose of the session is built with this theme.
    const PoseTheme& poseTheme() const noexcept { return *poseTheme_; }
    // Serial, "Vision Queue": camera deliveries and body-pose requests run on it.
    const platform::DispatchQueue& visionQueue() const noexcept { return visionQueue_; }

    // Which verdict each frame computes; set by the step managers on the main thread.
    VisionDetectionState visionDetection = VisionDetectionState::idle;

    // The latest completed body-pose request; absent until one completes. Safe from any thread.
    std::shared_ptr<const platform::vision::DetectHumanBodyPoseRequest> humanBodyPoseRequest() const;
    void setHumanBodyPoseRequest(std::shared_ptr<const platform::vision::DetectHumanBodyPoseRequest> request);

    // Set once per frame, absent until the first request has completed.
    platform::Published<std::optional<std::vector<Pose>>> poses{*this};
    // Set only by the per-frame detection: the framing verdict while positioning, the framing and
    // stance verdict while posing; cleared every frame while idle.
    platform::Published<std::optional<DetectionFeedback>> positionFeedback{*this};
    platform::Published<std::optional<DetectionFeedback>> poseFeedback{*this};
    // The overlay shown over the camera picture.
    platform::Published<std::optional<platform::Bitmap>> processedFrame{*this};

    platform::AnyPublisher<std::optional<std::vector<Pose>>> pub_poses() const { return poses.publisher(); }
    platform::AnyPublisher<std::optional<DetectionFeedback>> pub_positionFeedback() const {
        return positionFeedback.publisher();
    }
    platform::AnyPublisher<std::optional<DetectionFeedback>> pub_poseFeedback() const { return poseFeedback.publisher(); }
    platform::AnyPublisher<std::optional<platform::Bitmap>> pub_processedFrame() const {
        return processedFrame.publisher();
    }

    // One camera frame, on the main thread: queues a body-pose request for it, publishes the poses of
    // the latest completed request and the verdict of the current mode, and returns the image to show
    // over the frame (the skeleton overlay while posing, a transparent frame otherwise), of the frame's
    // pixel size.
    std::optional<platform::Bitmap> detectPoses(const platform::Bitmap& image);

private:
    struct VisionRequests;
    struct FramePair {
        std::shared_ptr<const platform::av::SampleBuffer> buffer;
        std::shared_ptr<const platform::av::CameraCalibrationData> calibrationData;
    };

    void checkPermissions();
    void enableCaptureSession();
    void disableCaptureSession();
    std::shared_ptr<platform::av::CaptureVideoDataOutput> configureCaptureSession();
    bool configureCaptureConnection(const std::shared_ptr<platform::av::CaptureDeviceInput>& input,
                                    const std::shared_ptr<platform::av::CaptureVideoDataOutput>& output);
    void createPublisher();
    static std::optional<platform::Bitmap> imageFromBuffer(const platform::av::SampleBuffer& buffer);

    std::optional<std::vector<Pose>> findPosesInFrame(const platform::Bitmap& image);
    std::optional<platform::Bitmap> drawPose(const platform::Bitmap& image);
    std::optional<platform::Bitmap> drawPoses(const std::optional<std::vector<Pose>>& poses, const platform::Bitmap& image,
                                              const AcceptabilityMap& acceptability);
    std::optional<platform::Bitmap> drawPoses(const std::optional<std::vector<Pose>>& poses, const platform::Bitmap& image,
                                              bool acceptable);
    std::optional<platform::Bitmap> drawEmptyFrame(const platform::Bitmap& image);

    std::shared_ptr<const PoseTheme> poseTheme_;
    // The overlays' pixels, kept from frame to frame; drawn on the thread that runs detectPoses.
    std::optional<platform::FrameBuffers> overlayFrames_;
    std::optional<platform::Bitmap> emptyOverlay_;
    platform::DispatchQueue videoCaptureQueue_;
    platform::DispatchQueue visionQueue_;
    std::shared_ptr<VisionRequests> visionRequests_;

    const std::shared_ptr<platform::av::CaptureSession> captureSession_;
    const std::shared_ptr<platform::av::CaptureDepthDataOutput> depthDataOutput_;
    std::atomic<bool> isEnabled_;
    std::atomic<platform::av::CaptureDevice::Position> cameraPosition_{platform::av::CaptureDevice::Position::front};
    std::atomic<platform::av::VideoOrientation> orientation_{platform::av::VideoOrientation::portrait};

    // Read by the vision queue while a rebuild replaces them.
    mutable std::mutex pipelineMutex_;
    std::shared_ptr<platform::av::CaptureVideoDataOutput> videoDataOutput_;
    std::shared_ptr<platform::av::CaptureDataOutputSynchronizer> outputSynchronizer_;
    std::shared_ptr<platform::PassthroughSubject<FramePair>> framePublisher_;
    platform::AnyCancellable bufferCancellable_;
    platform::AnyCancellable frameCancellable_;
    platform::AnyCancellable frameProcessingChain_;
};

}  // namespace ovrix
