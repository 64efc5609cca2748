/*
 * Decides whether the one person in a frame is well placed in it, from normalized joint positions
 * with y pointing up. determinePositionAcceptability settles the number of poses and the required
 * joints, then checkJoints applies its rules in a fixed order and returns at the first that fails.
 * Later rules lean on what earlier ones have ruled out, so moving one can change the reported
 * problem.
 */
#include "core/CameraKit/Posing/Approval/PositionApprover.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "core/CameraKit/Posing/Approval/JointGeometry.hpp"

namespace ovrix {

std::string_view toString(PositioningProblem problem) {
    switch (problem) {
        case PositioningProblem::tooFar: return "tooFar";
        case PositioningProblem::tooClose: return "tooClose";
        case PositioningProblem::tooFarLeft: return "tooFarLeft";
        case PositioningProblem::tooFarRight: return "tooFarRight";
        case PositioningProblem::backward: return "backward";
        case PositioningProblem::cameraTooHigh: return "cameraTooHigh";
        case PositioningProblem::cameraTooLow: return "cameraTooLow";
        case PositioningProblem::emptySpaceTop: return "emptySpaceTop";
        case PositioningProblem::emptySpaceBottom: return "emptySpaceBottom";
    }
    return "";
}

std::string PositioningResult::description() const {
    switch (kind_) {
        case Kind::failed: return "PositioningResult.failed: " + std::string(toString(*problem_));
        case Kind::approved: return "PositioningResult.approved";
        case Kind::emptyFrame: return "PositioningResult.emptyFrame";
        case Kind::incompleteData: return "PositioningResult.incompleteData";
        case Kind::multiplePoses: return "PositioningResult.multiplePoses";
    }
    return "";
}

PositioningResult PositionApprover::determinePositionAcceptability(const std::optional<std::vector<Pose>>& poses) {
    if (!poses || poses->empty()) return PositioningResult::emptyFrame();
    if (poses->size() > 1) return PositioningResult::multiplePoses();

    const JointMap joints(poses->front().landmarks());
    // The ankles, hips and root must be listed, because checkJoints dereferences them without a
    // test. Head joints are left out on purpose of the rules: their absence is itself a finding
    // there.
    static const std::array required{
        &JointName::leftWrist, &JointName::rightWrist, &JointName::leftAnkle, &JointName::rightAnkle,
        &JointName::leftShoulder, &JointName::rightShoulder, &JointName::leftHip, &JointName::rightHip,
        &JointName::root,
    };
    for (const JointName* name : required) {
        if (!joints.contains(*name)) return PositioningResult::incompleteData();
    }
    return checkJoints(joints);
}

PositioningResult PositionApprover::checkJoints(const JointMap& joints) {
    const auto& leftAnkle = *joints.find(JointName::leftAnkle);
    const auto& rightAnkle = *joints.find(JointName::rightAnkle);
    const auto& leftHip = *joints.find(JointName::leftHip);
    const auto& rightHip = *joints.find(JointName::rightHip);
    const auto& root = *joints.find(JointName::root);
    const Pose::Landmark* nose = joints.find(JointName::nose);
    const Pose::Landmark* leftEye = joints.find(JointName::leftEye);
    const Pose::Landmark* rightEye = joints.find(JointName::rightEye);
    const Pose::Landmark* leftEar = joints.find(JointName::leftEar);
    const Pose::Landmark* rightEar = joints.find(JointName::rightEar);

    // Scales with the hips' width in the image, so the centring rule at the end adapts to how
    // large the person appears.
    const double hipTolerance = std::abs(rightHip.location().x - leftHip.location().x) * 0.75;

    // Has to come before the next test, whose condition also holds when no head joint is found. An
    // ear without nose or eyes is what remains for backward.
    if (!nose && !leftEye && !rightEye && !leftEar && !rightEar) {
        return PositioningResult::failed(PositioningProblem::tooClose);
    }
    if (!nose && !leftEye && !rightEye) return PositioningResult::failed(PositioningProblem::backward);

    const double lowestAnkle = std::min(rightAnkle.location().y, leftAnkle.location().y);
    // A missing joint counts as 0 and so loses to one found higher up. At least one of the three
    // exists by now, as the tests above have returned otherwise.
    auto heightOf = [](const Pose::Landmark* joint) { return joint ? joint->location().y : 0.0; };
    const double highestHead = std::max({heightOf(nose), heightOf(leftEye), heightOf(rightEye)});

    const double rootY = root.location().y;
    // Root heights from 0.38 to 0.65 pass, both limits included.
    if (rootY > 0.65) return PositioningResult::failed(PositioningProblem::cameraTooLow);
    if (rootY < 0.38) return PositioningResult::failed(PositioningProblem::cameraTooHigh);

    // The ankles tell a small figure from a low one: head 0.60 with ankle 0.20 is tooFar, the same
    // head with ankle 0.05 is emptySpaceTop.
    if (highestHead < 0.68) {
        // One unit in the last place above 0.15, exactly as the rule has it.
        return PositioningResult::failed(lowestAnkle >= 0.15000000000000002 ? PositioningProblem::tooFar
                                                                             : PositioningProblem::emptySpaceTop);
    }
    // The head is at 0.68 or higher from here on. With an ankle at 0.30, a head at 0.75 gives
    // tooFar and one at 0.85 gives emptySpaceBottom.
    if (lowestAnkle > 0.22) {
        return PositioningResult::failed(highestHead <= 0.82 ? PositioningProblem::tooFar
                                                             : PositioningProblem::emptySpaceBottom);
    }
    // What passes both of these has its lowest ankle within 0.10 to 0.22 and its highest head
    // point within 0.68 to 0.87.
    if (lowestAnkle < 0.1) return PositioningResult::failed(PositioningProblem::tooClose);
    if (highestHead > 0.87) return PositioningResult::failed(PositioningProblem::tooClose);

    // Compares how far each hip lies from the middle of the frame. A right hip at 0.30 and a left
    // hip at 0.45 are 0.20 and 0.05 away; the difference of 0.15 exceeds the tolerance of 0.75 ×
    // 0.15, about 0.11, and gives tooFarLeft.
    const double rightOffset = std::abs(jointPositionRelativeToX(rightHip, 0.5));
    const double leftOffset = std::abs(jointPositionRelativeToX(leftHip, 0.5));
    if (rightOffset - leftOffset > hipTolerance) return PositioningResult::failed(PositioningProblem::tooFarLeft);
    if (leftOffset - rightOffset > hipTolerance) return PositioningResult::failed(PositioningProblem::tooFarRight);
    return PositioningResult::approved();
}

}  // namespace ovrix
