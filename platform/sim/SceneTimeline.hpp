#pragma once

#include <memory>
#include <mutex>

#include "platform/sim/Scene.hpp"

namespace platform::sim {

// A change made by hand to the first person of a running scene (the window host's keys).
struct PersonNudge {
    double distance = 0;
    double lateralOffset = 0;
    double turn = 0;
    double armSpread = 0;
    double legSpread = 0;
};

// A scene as the simulated devices play it: the scene's keyframes plus whatever the person at the
// keyboard has added. Thread-safe.
class SceneTimeline {
public:
    explicit SceneTimeline(std::shared_ptr<const Scene> scene) : scene_(std::move(scene)) {}

    const Scene& scene() const { return *scene_; }
    SceneState stateAt(double time) const;

    // Adds to the first person's place and stance from now on (nothing when nobody is there).
    void steer(const PersonNudge& nudge);
    PersonNudge steering() const;

private:
    std::shared_ptr<const Scene> scene_;
    mutable std::mutex mutex_;
    PersonNudge steering_;
};

}  // namespace platform::sim
