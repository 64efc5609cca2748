#include "platform/sim/SceneTimeline.hpp"

#include <algorithm>

namespace platform::sim {

SceneState SceneTimeline::stateAt(double time) const {
    SceneState state = scene_->stateAt(time);
    const PersonNudge nudge = steering();
    if (!state.people.empty()) {
        auto& person = state.people.front();
        person.distance = std::max(0.3, person.distance + nudge.distance);
        person.lateralOffset += nudge.lateralOffset;
        person.turn += nudge.turn;
        person.armSpread = std::clamp(person.armSpread + nudge.armSpread, -180.0, 180.0);
        person.legSpread = std::clamp(person.legSpread + nudge.legSpread, -80.0, 80.0);
    }
    return state;
}

void SceneTimeline::steer(const PersonNudge& nudge) {
    std::lock_guard lock(mutex_);
    steering_.distance += nudge.distance;
    steering_.lateralOffset += nudge.lateralOffset;
    steering_.turn += nudge.turn;
    steering_.armSpread += nudge.armSpread;
    steering_.legSpread += nudge.legSpread;
}

PersonNudge SceneTimeline::steering() const {
    std::lock_guard lock(mutex_);
    return steering_;
}

}  // namespace platform::sim
