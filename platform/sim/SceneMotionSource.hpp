#pragma once

#include <functional>
#include <memory>

#include "platform/motion/MotionSource.hpp"
#include "platform/sim/Scene.hpp"

namespace platform::sim {

// The simulated phone's motion sensor: the scene's gravity at each moment.
class SceneMotionSource : public platform::motion::MotionSource {
public:
    SceneMotionSource(std::shared_ptr<const Scene> scene, std::function<double(platform::TimePoint)> sceneTime);

    bool isDeviceMotionAvailable() const override { return scene_->hasDeviceMotion; }
    platform::motion::MotionReading read(platform::TimePoint time) override;

private:
    std::shared_ptr<const Scene> scene_;
    std::function<double(platform::TimePoint)> sceneTime_;
};

}  // namespace platform::sim
