/*
 * Puts a scene in place of the process's cameras, camera permission, motion sensor, body-pose
 * detector and, if the scene gives one, output volume, and withdraws it on destruction. One
 * timeline is shared by all the simulated devices. Spoken and displayed texts go into it as heard
 * cues, while the devices and the volume timer take the scene's state from it. Scene time is the
 * clock's present time less the moment of construction.
 */
#include "platform/sim/SimulatedWorld.hpp"

#include <cmath>
#include <new>

#include "platform/av/AuthorizationStatus.hpp"
#include "platform/av/SpeechSynthesizer.hpp"
#include "platform/av/SimulatedVolumeBackend.hpp"
#include "platform/av/SystemVolume.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/motion/MotionSource.hpp"
#include "platform/sim/SceneFileError.hpp"

namespace platform::sim {
namespace {

platform::av::AuthorizationStatus statusOf(ScenePermission permission) {
    switch (permission) {
        case ScenePermission::notDetermined: return platform::av::AuthorizationStatus::notDetermined;
        case ScenePermission::restricted: return platform::av::AuthorizationStatus::restricted;
        case ScenePermission::denied: return platform::av::AuthorizationStatus::denied;
        case ScenePermission::authorized: return platform::av::AuthorizationStatus::authorized;
    }
    // Reached only by a value outside the enumerators.
    return platform::av::AuthorizationStatus::notDetermined;
}

// The volume buttons move in sixteenths; the person presses one button per look at the phone.
constexpr double volumeFollowInterval = 0.25;
constexpr int volumeSteps = 16;

}  // namespace

Scene SimulatedWorld::shippedScene(std::string_view name) {
    const auto& bundle = platform::Bundle::framework();
    const std::string path = bundle.bundlePath() + "/scenes/" + std::string(name) + ".json";
    // The name becomes part of a path, so separators and parent steps are refused and the file
    // stays under the scenes directory: "good-capture" gives ".../scenes/good-capture.json".
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos) {
        throw SceneFileError(SceneError::unreadableFile, path, "", "not a scene name");
    }
    return Scene::load(path);
}

// The initialisers depend on the order in which the header declares the members: the timeline
// needs the checked scene and the start time needs the clock. Checking comes first, so a scene
// that is refused throws before any service is replaced.
SimulatedWorld::SimulatedWorld(Scene scene)
    // A scene built in code is held to the ranges a file is; it has no file to name.
    : scene_(std::make_shared<const Scene>(Scene::checked(std::move(scene), "(a scene built in code)"))),
      timeline_(std::make_shared<SceneTimeline>(scene_)),
      clock_(platform::Clock::current()),
      start_(clock_->now()) {
    // The callbacks below capture these copies and the timeline rather than `this`, so a device
    // someone still holds after the world is gone keeps working.
    const auto clock = clock_;
    const auto start = start_;
    auto timeOf = [start](platform::TimePoint t) { return platform::secondsOf(t - start); };
    detector_ = std::make_shared<SceneBodyPoseDetector>(timeline_, [clock, start] {
        return platform::secondsOf(clock->now() - start);
    });
    camera_ = std::make_shared<SceneDepthCamera>(timeline_, timeOf, detector_);
    motion_ = std::make_shared<SceneMotionSource>(timeline_, timeOf);

    if (scene_->hasDepthCamera) {
        device_ = std::make_shared<platform::av::CaptureDevice>(
            platform::av::CaptureDeviceDescription::frontDepthCamera(camera_));
        platform::av::CaptureDevice::setAvailableDevices({device_});
    } else {
        // An empty list also drops any device that was listed before this world.
        platform::av::CaptureDevice::setAvailableDevices({});
    }
    platform::av::CameraAuthorization::reset();
    platform::av::CameraAuthorization::setStatus(statusOf(scene_->permission));
    platform::av::CameraAuthorization::setAnswerToRequest(scene_->grantsAccess);
    platform::motion::MotionSource::install(motion_);
    platform::vision::BodyPoseDetector::install(detector_);

    hearing_ = platform::av::SpeechSynthesizer::pub_spoken().sink(
        [timeline = timeline_, clock, start](const std::string& text) {
            timeline->hear(text, platform::secondsOf(clock->now() - start));
        });
    // A person with the phone's voice off reads the same cues on its screen.
    if (!scene_->cues().empty()) {
        eyes_ = std::make_unique<PersonsEyes>([timeline = timeline_, clock, start](const std::string& text) {
            timeline->hear(text, platform::secondsOf(clock->now() - start));
        });
    }

    // A scene without volume keyframes leaves the system's volume backend alone. With a single
    // keyframe the value is the same at every time, so no timer is needed.
    if (const auto initial = scene_->volume.valueAt(0)) {
        volume_ = std::make_shared<platform::av::SimulatedVolumeBackend>(static_cast<float>(*initial));
        platform::av::SystemVolume::shared().setBackend(volume_);
        if (scene_->volume.keyframes().size() > 1) followVolume();
    }
}

// Speech, screen reading and the volume timer stop first, so nothing feeds the timeline or presses
// buttons during the rest. The volume backend, detector and motion source are replaced only while
// they are still this world's own; one installed since then stays.
SimulatedWorld::~SimulatedWorld() {
    hearing_.cancel();
    eyes_.reset();
    if (volumeTimer_) volumeTimer_->invalidate();
    if (volume_ && platform::av::SystemVolume::shared().backend() == volume_) {
        // Without memory for a fresh backend the scene's own stays: a destructor lets nothing out.
        try {
            platform::av::SystemVolume::shared().setBackend(std::make_shared<platform::av::SimulatedVolumeBackend>());
        } catch (const std::bad_alloc&) {
        }
    }
    if (platform::vision::BodyPoseDetector::installed() == detector_) platform::vision::BodyPoseDetector::install(nullptr);
    if (platform::motion::MotionSource::installed() == motion_) platform::motion::MotionSource::install(nullptr);
    platform::av::CaptureDevice::setAvailableDevices({});
    platform::av::CameraAuthorization::reset();
}

double SimulatedWorld::sceneTime() const { return sceneTime(clock_->now()); }

// Negative for a moment before the world was made.
double SimulatedWorld::sceneTime(platform::TimePoint time) const { return platform::secondsOf(time - start_); }

void SimulatedWorld::followVolume() {
    // Held weakly, so the timer does not prolong the backend's life; once it is gone, a tick does
    // nothing.
    std::weak_ptr<platform::av::SimulatedVolumeBackend> weakVolume = volume_;
    const auto timeline = timeline_;
    const auto clock = clock_;
    const auto start = start_;
    volumeTimer_ = platform::Timer::scheduledTimer(volumeFollowInterval, true, [weakVolume, timeline, clock, start](platform::Timer&) {
        const auto volume = weakVolume.lock();
        if (!volume) return;
        const auto target = timeline->stateAt(platform::secondsOf(clock->now() - start)).volume;
        if (!target) return;
        // Both levels are compared in whole steps, so a difference that rounds away causes no
        // press. Going from 0.5 to 0.75 means steps 8 to 12: four presses, one a tick, about a
        // second in all.
        const double wanted = std::round(*target * volumeSteps);
        const double now = std::round(volume->read() * volumeSteps);
        if (wanted > now) volume->pressVolumeUp();
        if (wanted < now) volume->pressVolumeDown();
    });
}

}  // namespace platform::sim
