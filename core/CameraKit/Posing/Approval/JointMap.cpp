/*
 * Known names index a fixed slot; other names share a vector that is searched linearly and holds
 * one entry per name. When a pose repeats a name, its last landmark wins.
 */
#include "core/CameraKit/Posing/Approval/JointMap.hpp"

namespace ovrix {

JointMap::JointMap(const std::vector<Pose::Landmark>& landmarks) {
    for (const auto& landmark : landmarks) set(landmark);
}

void JointMap::set(const Pose::Landmark& landmark) {
    if (landmark.name().isKnown()) {
        known_[static_cast<std::size_t>(landmark.name().knownIndex())] = landmark;
        return;
    }
    for (auto& other : others_) {
        if (other.name() == landmark.name()) {
            other = landmark;
            return;
        }
    }
    others_.push_back(landmark);
}

// The pointer leads into the map itself: it must not outlive the map, and a later set can
// overwrite or move what it points at.
const Pose::Landmark* JointMap::find(const JointName& name) const {
    if (name.isKnown()) {
        const auto& entry = known_[static_cast<std::size_t>(name.knownIndex())];
        return entry ? &*entry : nullptr;
    }
    for (const auto& other : others_) {
        if (other.name() == name) return &other;
    }
    return nullptr;
}

}  // namespace ovrix
