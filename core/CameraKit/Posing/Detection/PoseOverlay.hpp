#pragma once

#include <array>

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "core/CameraKit/Posing/Detection/Pose.hpp"

namespace ovrix {

// The five body parts, in the overlay's order.
inline constexpr std::array<JointsGroupName, 5> ALL_BODY_SEGMENTS{
    JointsGroupName::torso, JointsGroupName::rightArm, JointsGroupName::leftArm, JointsGroupName::rightLeg,
    JointsGroupName::leftLeg};

// Which body parts the verdict marks unacceptable (the overlay paints them with the unacceptable
// gradient). A failure named after one arm marks the other side's arm.
AcceptabilityMap mapPoseResultToAcceptability(const DetectionFeedback& detectionFeedback);

// Every body part set to `acceptable`.
AcceptabilityMap uniformAcceptability(bool acceptable);

}  // namespace ovrix
