/*
 * Plays a scene by time, changed by words heard and by manual steering. hear() records when each
 * cue was first heard and rebuilds the scene from those times; stateAt() samples the rebuilt
 * scene, or the original before any cue, and adds the summed nudges to the first person. One mutex
 * guards the heard times, the rebuilt scene and the nudges.
 */
#include "platform/sim/SceneTimeline.hpp"

#include <algorithm>
#include <cctype>

namespace platform::sim {

namespace {

std::string lowercased(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

// cues_ is read through scene_, so scene_ must be declared first in the class and must not be
// null.
SceneTimeline::SceneTimeline(std::shared_ptr<const Scene> scene)
    : scene_(std::move(scene)), cues_(scene_->cues()) {}

SceneState SceneTimeline::stateAt(double time) const {
    std::shared_ptr<const Scene> playing;
    PersonNudge nudge;
    {
        std::lock_guard lock(mutex_);
        // Copying the pointer keeps this scene alive after the lock is released, even if hear()
        // replaces it.
        playing = playing_ ? playing_ : scene_;
        nudge = steering_;
    }
    SceneState state = playing->stateAt(time);
    if (!state.people.empty()) {
        auto& person = state.people.front();
        // However long a key is held, the person stays where a scene could put them.
        person.distance = std::clamp(person.distance + nudge.distance, Scene::nearestDistance, Scene::farthestDistance);
        person.lateralOffset =
            std::clamp(person.lateralOffset + nudge.lateralOffset, -Scene::widestOffset, Scene::widestOffset);
        person.turn += nudge.turn;
        person.armSpread = std::clamp(person.armSpread + nudge.armSpread, -180.0, 180.0);
        person.legSpread = std::clamp(person.legSpread + nudge.legSpread, -80.0, 80.0);
    }
    return state;
}

void SceneTimeline::hear(std::string_view text, double time) {
    if (cues_.empty()) return;
    const std::string heard = lowercased(text);
    std::lock_guard lock(mutex_);
    bool placed = false;
    for (const auto& cue : cues_) {
        // The first hearing counts; repeats don't move a cue. Matching ignores case and finds the
        // cue anywhere in the text.
        if (heard_.contains(cue) || heard.find(lowercased(cue)) == std::string::npos) continue;
        heard_[cue] = time;
        placed = true;
    }
    if (!placed) return;
    // Resolves from the original scene with all cues heard so far. The callback runs with mutex_
    // held, so it reads heard_ directly; heardAt() would lock again.
    playing_ = std::make_shared<const Scene>(scene_->resolved([this](const std::string& cue) -> std::optional<double> {
        const auto found = heard_.find(cue);
        if (found == heard_.end()) return std::nullopt;
        return found->second;
    }));
}

std::optional<double> SceneTimeline::heardAt(const std::string& cue) const {
    std::lock_guard lock(mutex_);
    const auto found = heard_.find(cue);
    if (found == heard_.end()) return std::nullopt;
    return found->second;
}

// Adds to a running total without limits; stateAt() clamps only the resulting person.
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
