#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/av/CameraCalibrationData.hpp"
#include "platform/av/CaptureFrameSource.hpp"
#include "platform/graphics/FrameBuffers.hpp"
#include "platform/sim/PinholeCamera.hpp"
#include "platform/sim/SceneTimeline.hpp"
#include "platform/sim/SceneBodyPoseDetector.hpp"

namespace platform::sim {

// The simulated front depth camera: renders the scene at the moment each frame falls due, as a BGRA
// picture with its intrinsic-matrix and EXIF attachments, and a float32 depth map with the camera's
// calibration.
class SceneDepthCamera : public platform::av::CaptureFrameSource {
public:
    // `sceneTime` turns a clock time into seconds of the scene. Pictures are registered with `detector`
    // (when given) so that it reports what they show.
    SceneDepthCamera(std::shared_ptr<const SceneTimeline> timeline, std::function<double(platform::TimePoint)> sceneTime,
                     std::shared_ptr<SceneBodyPoseDetector> detector = nullptr);

    platform::av::CapturedFrame captureFrame(const platform::av::FrameRequest& request) override;

    // The camera as it is at scene time `time`, for a portrait picture (mirrored as a front camera's
    // connection normally delivers it, unless told otherwise).
    PinholeCamera cameraAt(double time, bool mirrored = true) const;

    // The lens calibration reported with each depth frame (landscape sensor, 1280 × 720 reference).
    static platform::av::CameraCalibrationData calibration();

private:
    std::shared_ptr<const SceneTimeline> timeline_;
    std::function<double(platform::TimePoint)> sceneTime_;
    std::shared_ptr<SceneBodyPoseDetector> detector_;
    std::shared_ptr<const platform::av::CameraCalibrationData> calibration_;
    // Pictures drawn into memory kept from frame to frame. Held while a frame is drawn: each capture
    // session calls from its own frame thread.
    std::mutex framesMutex_;
    std::optional<platform::FrameBuffers> portraitFrames_;
    std::optional<platform::FrameBuffers> turnedFrames_;
};

}  // namespace platform::sim
