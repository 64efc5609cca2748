#pragma once

#include <memory>
#include <string_view>

#include "platform/av/CaptureDevice.hpp"
#include "platform/combine/AnyCancellable.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/sim/PersonsEyes.hpp"
#include "platform/sim/Scene.hpp"
#include "platform/sim/SceneBodyPoseDetector.hpp"
#include "platform/sim/SceneDepthCamera.hpp"
#include "platform/sim/SceneMotionSource.hpp"

namespace platform::av {
class SimulatedVolumeBackend;
}

namespace platform::sim {

// The world of one scene: a whole simulated phone and the people in front of it. While it lives,
// the system's front depth camera (when the scene has one), the camera permission, the motion
// sensor, the body-pose service and the output volume are the scene's. The scene's time starts when
// the world is made, on the current clock (so a test makes its ManualClock first). The people hear
// what the phone says (platform::av::SpeechSynthesizer::pub_spoken) and read what its windows show
// (PersonsEyes): keyframes cued by words come when the words are first said or shown, whichever
// comes first.
class OVRIX_API SimulatedWorld {
public:
    // Throws SceneFileError, before anything is installed, for a scene with a number outside its
    // physical range (Scene::checked); the error's file says the scene was built in code.
    explicit SimulatedWorld(Scene scene);
    // Puts back no camera, no motion sensor and no body-pose service.
    ~SimulatedWorld();
    SimulatedWorld(const SimulatedWorld&) = delete;
    SimulatedWorld& operator=(const SimulatedWorld&) = delete;

    // A shipped scene from the framework's resources ("good-capture", "too-close", ...).
    // Throws SceneFileError when there is none by that name or it cannot be read.
    static Scene shippedScene(std::string_view name);

    const Scene& scene() const { return *scene_; }
    // The first person moves by hand (the window host's keys) on top of the scene.
    void steer(const PersonNudge& nudge) { timeline_->steer(nudge); }
    double sceneTime() const;
    double sceneTime(platform::TimePoint time) const;
    SceneState stateNow() const { return timeline_->stateAt(sceneTime()); }
    const SceneTimeline& timeline() const { return *timeline_; }
    // The people in front of the phone hear `text` now, as if the phone said it: for a driver of the
    // capture without the flow's pages, which would have said it.
    void hear(std::string_view text) { timeline_->hear(text, sceneTime()); }

    const std::shared_ptr<SceneDepthCamera>& camera() const { return camera_; }
    const std::shared_ptr<SceneBodyPoseDetector>& detector() const { return detector_; }
    // None when the scene has no depth camera.
    const std::shared_ptr<platform::av::CaptureDevice>& captureDevice() const { return device_; }

private:
    void followVolume();

    std::shared_ptr<const Scene> scene_;
    std::shared_ptr<SceneTimeline> timeline_;
    std::shared_ptr<platform::Clock> clock_;
    platform::TimePoint start_;
    std::shared_ptr<SceneBodyPoseDetector> detector_;
    std::shared_ptr<SceneDepthCamera> camera_;
    std::shared_ptr<SceneMotionSource> motion_;
    std::shared_ptr<platform::av::CaptureDevice> device_;
    std::shared_ptr<platform::av::SimulatedVolumeBackend> volume_;
    std::shared_ptr<platform::Timer> volumeTimer_;
    platform::AnyCancellable hearing_;
    std::unique_ptr<PersonsEyes> eyes_;  // only for a scene that waits for words
};

}  // namespace platform::sim
