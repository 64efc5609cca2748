/*
 * Answers a motion query by turning the caller's time into scene time, or 0 when no clock function
 * is set, and sampling the timeline's gravity there. The reading is stamped with scene time, not
 * the caller's.
 */
#include "platform/sim/SceneMotionSource.hpp"

namespace platform::sim {

SceneMotionSource::SceneMotionSource(std::shared_ptr<const SceneTimeline> timeline,
                                     std::function<double(platform::TimePoint)> sceneTime)
    : timeline_(std::move(timeline)), sceneTime_(std::move(sceneTime)) {}

platform::motion::MotionReading SceneMotionSource::read(platform::TimePoint time) {
    const double t = sceneTime_ ? sceneTime_(time) : 0;
    const Vector3 g = timeline_->stateAt(t).gravity;
    platform::motion::DeviceMotion motion;
    motion.gravity = {g.x, g.y, g.z};
    motion.timestamp = t;
    return {motion, nullptr};
}

}  // namespace platform::sim
