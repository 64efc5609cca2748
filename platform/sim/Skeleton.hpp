#pragma once

#include <array>
#include <string_view>

#include "platform/sim/PersonState.hpp"
#include "platform/sim/Vector3.hpp"

namespace platform::sim {

// The nineteen joints a body-pose service reports, in its order.
enum class SkeletonJoint {
    nose, leftEye, rightEye, leftEar, rightEar, neck,
    leftShoulder, rightShoulder, leftElbow, rightElbow, leftWrist, rightWrist,
    root, leftHip, rightHip, leftKnee, rightKnee, leftAnkle, rightAnkle,
};
inline constexpr int skeletonJointCount = 19;

// The joint's name as the body-pose service spells it ("leftShoulder").
std::string_view jointRawName(SkeletonJoint joint);
// The same joint on the other side of the body (nose, neck and root are their own mirror).
SkeletonJoint mirroredJoint(SkeletonJoint joint);

// A person's joints in room coordinates: origin on the floor below the camera, x to the right of the
// camera's unmirrored view, y up, z away from the camera. `left` and `right` are the person's own.
class Skeleton {
public:
    explicit Skeleton(const PersonState& person);

    const PersonState& person() const { return person_; }
    Vector3 position(SkeletonJoint joint) const { return joints_[static_cast<int>(joint)]; }
    // Unit vectors of the person's body in the room: where the chest points, and towards their left.
    Vector3 forward() const { return forward_; }
    Vector3 leftward() const { return leftward_; }
    // How much the body side of `joint` faces the point `viewer`: 1 straight at it, -1 away from it.
    // Centre joints (nose, neck, root) use the chest's direction.
    double facing(SkeletonJoint joint, Vector3 viewer) const;

private:
    PersonState person_;
    std::array<Vector3, skeletonJointCount> joints_{};
    Vector3 forward_;
    Vector3 leftward_;
};

}  // namespace platform::sim
