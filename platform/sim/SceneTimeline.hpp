#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Export.hpp"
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

// A scene as the simulated devices play it: the scene's keyframes, the cued ones placed once their
// words have been heard, plus whatever the person at the keyboard has added. Thread-safe.
class OVRIX_API SceneTimeline {
public:
    explicit SceneTimeline(std::shared_ptr<const Scene> scene);

    const Scene& scene() const { return *scene_; }
    SceneState stateAt(double time) const;

    // The phone was given `text` to say at scene time `time`: every cue it contains (in any case)
    // that was not heard before is heard now, and the keyframes waiting for it take their times from
    // it.
    void hear(std::string_view text, double time);
    // When a cue was first heard, if it has been.
    std::optional<double> heardAt(const std::string& cue) const;

    // Adds to the first person's place and stance from now on (nothing when nobody is there).
    void steer(const PersonNudge& nudge);
    PersonNudge steering() const;

private:
    std::shared_ptr<const Scene> scene_;
    const std::vector<std::string> cues_;
    mutable std::mutex mutex_;
    std::map<std::string, double> heard_;
    // The scene with the cues heard so far placed; none until one is (a keyframe waiting for its cue
    // is never reached).
    std::shared_ptr<const Scene> playing_;
    PersonNudge steering_;
};

}  // namespace platform::sim
