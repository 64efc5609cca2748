#pragma once

#include <functional>
#include <future>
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
    // What one frame's pictures are drawn from, and what is drawn from it.
    struct Shot {
        SceneState state;
        bool mirrored = false;
        platform::av::VideoOrientation orientation = platform::av::VideoOrientation::portrait;
        int width = 0, height = 0;
        int depthWidth = 0, depthHeight = 0;  // 0: no depth map
        bool operator==(const Shot&) const = default;
    };
    struct Drawn {
        Shot shot;
        platform::Bitmap picture;
        std::optional<platform::av::DepthDataMap> depth;
    };
    PinholeCamera cameraFor(const SceneState& state, bool mirrored) const;
    Shot shotFor(const platform::av::FrameRequest& request, platform::TimePoint time) const;
    Drawn draw(const Shot& shot);
    // The frame after this one is drawn on another thread while the rest of the program runs; the
    // next request takes it when it asks for the same shot (else draws its own).
    void drawAhead(const platform::av::FrameRequest& request);
    std::optional<Drawn> takeDrawnAhead(const Shot& shot);

    std::shared_ptr<const SceneTimeline> timeline_;
    std::function<double(platform::TimePoint)> sceneTime_;
    std::shared_ptr<SceneBodyPoseDetector> detector_;
    std::shared_ptr<const platform::av::CameraCalibrationData> calibration_;
    // Pictures drawn into memory kept from frame to frame. Held while a frame is drawn: each capture
    // session calls from its own frame thread.
    std::mutex framesMutex_;
    std::optional<platform::FrameBuffers> portraitFrames_;
    std::optional<platform::FrameBuffers> turnedFrames_;
    std::mutex aheadMutex_;
    std::optional<platform::TimePoint> lastRequest_;
    platform::Duration lastStep_{};
    // Last member: destroyed first, waiting for a drawing still under way.
    std::future<Drawn> ahead_;
};

}  // namespace platform::sim
