#pragma once

#include <array>
#include <optional>
#include <vector>

#include "core/CameraKit/Posing/Detection/Pose.hpp"

namespace ovrix {

// The landmarks of one pose keyed by joint name; setting a name again replaces its landmark.
class JointMap {
public:
    JointMap() = default;
    // Sets every landmark of the pose in order.
    explicit JointMap(const std::vector<Pose::Landmark>& landmarks);

    void set(const Pose::Landmark& landmark);
    // Null when the map has no entry for the name; never inserts.
    const Pose::Landmark* find(const JointName& name) const;
    bool contains(const JointName& name) const { return find(name) != nullptr; }

private:
    std::array<std::optional<Pose::Landmark>, JointName::knownCount> known_;
    std::vector<Pose::Landmark> others_;  // names this build does not know
};

}  // namespace ovrix
