#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "core/CameraKit/Posing/Detection/Pose.hpp"
#include "core/CameraKit/Posing/Detection/PoseTheme.hpp"
#include "core/CameraKit/Posing/Detection/VisionDetectionState.hpp"
#include "platform/combine/AnyPublisher.hpp"
#include "platform/combine/ObservableObject.hpp"
#include "platform/combine/Published.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/vision/DetectHumanBodyPoseRequest.hpp"

namespace ovrix {

// The camera session: owns the capture queues and turns every camera frame into the published poses,
// the verdict of the active step and the overlay shown over the camera picture. Made with
// std::make_shared; everything except the vision request slot is used on the main thread.
class CameraSession : public platform::ObservableObject, public std::enable_shared_from_this<CameraSession> {
public:
    explicit CameraSession(PoseTheme poseTheme);
    ~CameraSession() override;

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

    std::optional<std::vector<Pose>> findPosesInFrame(const platform::Bitmap& image);
    std::optional<platform::Bitmap> drawPose(const platform::Bitmap& image);
    std::optional<platform::Bitmap> drawPoses(const std::optional<std::vector<Pose>>& poses, const platform::Bitmap& image,
                                              const AcceptabilityMap& acceptability);
    std::optional<platform::Bitmap> drawPoses(const std::optional<std::vector<Pose>>& poses, const platform::Bitmap& image,
                                              bool acceptable);
    std::optional<platform::Bitmap> drawEmptyFrame(const platform::Bitmap& image);

    std::shared_ptr<const PoseTheme> poseTheme_;
    platform::DispatchQueue videoCaptureQueue_;
    platform::DispatchQueue visionQueue_;
    std::shared_ptr<VisionRequests> visionRequests_;
};

}  // namespace ovrix
