#pragma once

#include <array>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/av/CameraCalibrationData.hpp"
#include "platform/av/CaptureFrameSource.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/graphics/FrameBuffers.hpp"
#include "platform/sim/PinholeCamera.hpp"
#include "platform/sim/SceneTimeline.hpp"
#include "platform/sim/SceneBodyPoseDetector.hpp"

namespace platform::sim {

// The simulated front depth camera: renders the scene at the moment each frame falls due, as a BGRA
// picture with its intrinsic-matrix and EXIF attachments, and a float32 depth map with the camera's
// calibration. A frame whose pictures find no memory is delivered as dropped (video and depth).
class OVRIX_API SceneDepthCamera : public platform::av::CaptureFrameSource {
public:
    // `sceneTime` turns a clock time into seconds of the scene. Pictures are registered with `detector`
    // (when given) so that it reports what they show.
    SceneDepthCamera(std::shared_ptr<const SceneTimeline> timeline, std::function<double(platform::TimePoint)> sceneTime,
                     std::shared_ptr<SceneBodyPoseDetector> detector = nullptr);
    // Waits for the frames still being drawn ahead.
    ~SceneDepthCamera() override;
    SceneDepthCamera(const SceneDepthCamera&) = delete;
    SceneDepthCamera& operator=(const SceneDepthCamera&) = delete;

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
    // Memory a frame's pictures are drawn into, kept from frame to frame; one per drawing that may
    // run at a time. Held while a frame is drawn into it.
    struct Easel {
        std::mutex mutex;
        std::optional<platform::FrameBuffers> portrait;
        std::optional<platform::FrameBuffers> turned;
    };
    // A frame being drawn ahead of its request (on the queue of its easel).
    struct Ahead {
        platform::TimePoint time;
        std::size_t easel = 0;
        std::future<Drawn> drawn;
    };
    // How many of the next frames are drawn ahead, each on a thread of its own.
    static constexpr std::size_t framesDrawnAhead = 2;
    static std::vector<platform::DispatchQueue> makeAheadQueues();

    platform::av::CapturedFrame takeFrame(const platform::av::FrameRequest& request);
    PinholeCamera cameraFor(const SceneState& state, bool mirrored) const;
    Shot shotFor(const platform::av::FrameRequest& request, platform::TimePoint time) const;
    Drawn draw(const Shot& shot, Easel& easel);
    // The next frames are drawn on other threads while the rest of the program runs; a request takes
    // the one drawn for its time when it asks for the same shot (else draws its own).
    void drawAhead(const platform::av::FrameRequest& request);
    std::optional<Drawn> takeDrawnAhead(const Shot& shot, platform::TimePoint time);

    std::shared_ptr<const SceneTimeline> timeline_;
    std::function<double(platform::TimePoint)> sceneTime_;
    std::shared_ptr<SceneBodyPoseDetector> detector_;
    std::shared_ptr<const platform::av::CameraCalibrationData> calibration_;
    // Each capture session calls from its own frame thread; drawings ahead run beside them.
    std::array<Easel, framesDrawnAhead + 1> easels_;
    // The threads that draw ahead, one per easel they draw on, kept while the camera lives.
    std::vector<platform::DispatchQueue> aheadQueues_;
    std::mutex aheadMutex_;
    std::optional<platform::TimePoint> lastRequest_;
    platform::Duration lastStep_{};
    std::deque<Ahead> ahead_;
};

}  // namespace platform::sim
