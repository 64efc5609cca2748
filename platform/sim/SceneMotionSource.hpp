/*
 * Acts as a motion sensor by sampling a shared, read-only timeline at the moments a supplied clock
 * function gives.
 */
#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Export.hpp"
#include "platform/motion/MotionSource.hpp"
#include "platform/sim/SceneTimeline.hpp"

namespace platform::sim {

// The simulated phone's motion sensor: the scene's gravity at each moment.
class OVRIX_API SceneMotionSource : public platform::motion::MotionSource {
public:
    SceneMotionSource(std::shared_ptr<const SceneTimeline> timeline, std::function<double(platform::TimePoint)> sceneTime);

    bool isDeviceMotionAvailable() const override { return timeline_->scene().hasDeviceMotion; }
    platform::motion::MotionReading read(platform::TimePoint time) override;

private:
    // Must not be null: both methods dereference it without a check.
    std::shared_ptr<const SceneTimeline> timeline_;
    // May be empty; read() then stays at scene time 0.
    std::function<double(platform::TimePoint)> sceneTime_;
};

}  // namespace platform::sim
