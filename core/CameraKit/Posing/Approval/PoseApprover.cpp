/*
 * Judges the stance of the one person in a frame from joint angles and offsets.
 * determinePoseAcceptability makes sure the needed joints are present, runs four independent
 * checks on one JointMap and merges their problem sets; an empty union means approval. The checks
 * do not stop at a first problem; reducing the set to one failure is left to
 * PoseResult::detectionFeedback. Arm and leg problems name the side opposite to the joint they
 * were measured on.
 */
#include "core/CameraKit/Posing/Approval/PoseApprover.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "core/CameraKit/Posing/Approval/DetectionFeedback.hpp"
#include "core/CameraKit/Posing/Approval/JointGeometry.hpp"

namespace ovrix {
namespace {

// Indexed by the enumerator's number, so the order must follow PoseProblem.
constexpr std::array<std::string_view, 27> poseProblemRawValues{
    "armsRaised",        "rightArmRaised",     "leftArmRaised",   "rightArmTooHigh",  "rightArmNotSpread",
    "leftArmTooHigh",    "leftArmNotSpread",   "legsNotSpread",   "rightLegNotSpread", "rightLegTooWide",
    "leftLegNotSpread",  "leftLegTooWide",     "feetNotPerpendicular", "leaning",    "unevenShoulders",
    "unevenElbows",      "unevenWrists",       "unevenKnees",     "unevenAnkles",     "offCenterShoulders",
    "offCenterElbows",   "offCenterWrists",    "offCenterKnees",  "offCenterAnkles",  "elbowsNotSpread",
    "wristsNotSpread",   "upsideDown",
};

// Landmarks a check reads, looked up once; null entries mean the map lacks them.
template <std::size_t N>
std::optional<std::array<const Pose::Landmark*, N>> lookUp(const JointMap& joints,
                                                            const std::array<const JointName*, N>& names) {
    // Stops at the first missing joint, so an array that is returned holds no null and the checks
    // dereference its entries directly. Entries keep the order of names, which the structured
    // bindings in the checks rely on: swapping two names in a call would swap two joints without a
    // compile error.
    std::array<const Pose::Landmark*, N> found{};
    for (std::size_t i = 0; i < N; ++i) {
        found[i] = joints.find(*names[i]);
        if (!found[i]) return std::nullopt;
    }
    return found;
}

// Unsigned angle, 0 to 90, between two lines.
double lineAngle(JointVector u, JointVector v) { return std::abs(calculateAcuteAngle(u, v)); }

}  // namespace

std::string_view rawValue(PoseProblem problem) {
    return poseProblemRawValues[static_cast<std::size_t>(problem)];
}

std::optional<PoseProblem> poseProblemFromRawValue(std::string_view text) {
    for (std::size_t i = 0; i < poseProblemRawValues.size(); ++i) {
        if (poseProblemRawValues[i] == text) return static_cast<PoseProblem>(i);
    }
    return std::nullopt;
}

std::string PoseResult::description() const {
    switch (kind_) {
        case Kind::failed: {
            std::string text = "PoseResult.failed: [";
            bool first = true;
            // The set is sorted by enumerator, so the text does not depend on which check found a
            // problem first.
            for (PoseProblem problem : problems_) {
                if (!first) text += ", ";
                text += rawValue(problem);
                first = false;
            }
            return text + "]";
        }
        case Kind::approved: return "PoseResult.approved";
        case Kind::emptyFrame: return "PoseResult.emptyFrame";
        case Kind::incompleteData: return "PoseResult.incompleteData";
        case Kind::multiplePoses: return "PoseResult.multiplePoses";
    }
    return "";
}

PoseResult PoseApprover::determinePoseAcceptability(const std::optional<std::vector<Pose>>& poses) {
    // A frame without poses counts as incompleteData here, whereas the framing check calls it
    // emptyFrame.
    if (!poses || poses->empty()) return PoseResult::incompleteData();
    if (poses->size() > 1) return PoseResult::multiplePoses();

    const JointMap joints(poses->front().landmarks());
    // Covers the joints that the four checks read, so none of them comes back without a value when
    // called from here. The hips are demanded as well, although no check reads them.
    static const std::array required{
        &JointName::neck,     &JointName::leftShoulder, &JointName::leftElbow,  &JointName::leftWrist,
        &JointName::rightShoulder, &JointName::rightElbow, &JointName::rightWrist, &JointName::root,
        &JointName::leftHip,  &JointName::leftKnee,     &JointName::leftAnkle,  &JointName::rightHip,
        &JointName::rightKnee, &JointName::rightAnkle,
    };
    for (const JointName* name : required) {
        if (!joints.contains(*name)) return PoseResult::incompleteData();
    }

    PoseProblemSet problems;
    // The order of the checks does not affect the result, since their problems end up in one
    // sorted set.
    for (auto check : {checkAlignment, checkSymmetry, checkLegs, checkArms}) {
        if (auto found = check(joints)) problems.merge(*found);
    }
    if (problems.empty()) return PoseResult::approved();
    return PoseResult::failed(std::move(problems));
}

std::optional<PoseProblemSet> PoseApprover::checkArms(const JointMap& joints) {
    const auto found = lookUp<7>(joints, {&JointName::root, &JointName::leftShoulder, &JointName::rightShoulder,
                                          &JointName::leftElbow, &JointName::rightElbow, &JointName::leftWrist,
                                          &JointName::rightWrist});
    if (!found) return std::nullopt;
    const auto& [root, leftShoulder, rightShoulder, leftElbow, rightElbow, leftWrist, rightWrist] = *found;
    const double rootX = root->location().x;
    // A distance without a side: an elbow that crosses over to the far side of root still counts
    // by how far out it is.
    auto off = [rootX](const Pose::Landmark* joint) { return jointCenterOffsetX(*joint, rootX); };

    PoseProblemSet problems;
    // A raised wrist names the arm of the other side.
    const bool leftWristRaised = leftWrist->location().y > leftElbow->location().y ||
                                 leftWrist->location().y > leftShoulder->location().y;
    // Being above the elbow alone is enough: a wrist at 0.62 with the elbow at 0.60 and the
    // shoulder at 0.75 is raised.
    if (leftWristRaised) problems.insert(PoseProblem::rightArmRaised);
    if (rightWrist->location().y > rightElbow->location().y || rightWrist->location().y > rightShoulder->location().y) {
        problems.insert(PoseProblem::leftArmRaised);
        // Added beside the two single-arm problems, not in their place; the feedback mapping ranks
        // it above them.
        if (leftWristRaised) problems.insert(PoseProblem::armsRaised);
    }
    // One failing side reports the pair, and equal offsets pass.
    if (off(leftElbow) < off(leftShoulder) || off(rightElbow) < off(rightShoulder)) {
        problems.insert(PoseProblem::elbowsNotSpread);
    }
    if (off(leftWrist) < off(leftElbow) || off(rightWrist) < off(rightElbow)) {
        problems.insert(PoseProblem::wristsNotSpread);
    }
    // A shoulder at (0.40, 0.75) and an elbow at (0.30, 0.60) give (−0.10, −0.15), about 34
    // degrees from vertical and within the accepted 22 to 55. The angle is folded, so an elbow
    // equally far above the shoulder measures the same. Coinciding joints measure 0 and count as
    // not spread.
    const double rightUpperArm = lineAngle(verticalVector, getVector(*rightShoulder, *rightElbow));
    if (rightUpperArm < 22) problems.insert(PoseProblem::leftArmNotSpread);
    if (rightUpperArm > 55) problems.insert(PoseProblem::leftArmTooHigh);
    const double leftUpperArm = lineAngle(verticalVector, getVector(*leftShoulder, *leftElbow));
    if (leftUpperArm < 22) problems.insert(PoseProblem::rightArmNotSpread);
    if (leftUpperArm > 55) problems.insert(PoseProblem::rightArmTooHigh);
    return problems;
}

std::optional<PoseProblemSet> PoseApprover::checkLegs(const JointMap& joints) {
    const auto found = lookUp<3>(joints, {&JointName::root, &JointName::leftKnee, &JointName::rightKnee});
    if (!found) return std::nullopt;
    const auto& [root, leftKnee, rightKnee] = *found;

    PoseProblemSet problems;
    // Measured from root, not from the hip. Root at (0.50, 0.50) and a knee at (0.40, 0.30) give
    // about 27 degrees, within the accepted 23 to 40.
    const double rightThigh = lineAngle(verticalVector, getVector(*root, *rightKnee));
    if (rightThigh < 23) problems.insert(PoseProblem::leftLegNotSpread);
    if (rightThigh > 40) problems.insert(PoseProblem::leftLegTooWide);
    const double leftThigh = lineAngle(verticalVector, getVector(*root, *leftKnee));
    if (leftThigh < 23) problems.insert(PoseProblem::rightLegNotSpread);
    if (leftThigh > 40) problems.insert(PoseProblem::rightLegTooWide);
    return problems;
}

std::optional<PoseProblemSet> PoseApprover::checkSymmetry(const JointMap& joints) {
    const auto found = lookUp<11>(
        joints, {&JointName::root, &JointName::leftShoulder, &JointName::rightShoulder, &JointName::leftElbow,
                 &JointName::rightElbow, &JointName::leftWrist, &JointName::rightWrist, &JointName::leftKnee,
                 &JointName::rightKnee, &JointName::leftAnkle, &JointName::rightAnkle});
    if (!found) return std::nullopt;
    const auto& [root, leftShoulder, rightShoulder, leftElbow, rightElbow, leftWrist, rightWrist, leftKnee,
                 rightKnee, leftAnkle, rightAnkle] = *found;
    const double rootX = root->location().x;

    struct Pair {
        const Pose::Landmark* left;
        const Pose::Landmark* right;
        // In degrees from horizontal.
        double largestTilt;
        PoseProblem uneven;
        PoseProblem offCenter;
    };
    const std::array<Pair, 5> pairs{{
        {leftShoulder, rightShoulder, 6, PoseProblem::unevenShoulders, PoseProblem::offCenterShoulders},
        {leftElbow, rightElbow, 6, PoseProblem::unevenElbows, PoseProblem::offCenterElbows},
        {leftWrist, rightWrist, 6, PoseProblem::unevenWrists, PoseProblem::offCenterWrists},
        {leftKnee, rightKnee, 10, PoseProblem::unevenKnees, PoseProblem::offCenterKnees},
        {leftAnkle, rightAnkle, 8, PoseProblem::unevenAnkles, PoseProblem::offCenterAnkles},
    }};
    PoseProblemSet problems;
    for (const auto& pair : pairs) {
        // Shoulders 0.20 apart in x and 0.03 in y tilt by about 8.5 degrees, over their limit of
        // 6; knees with the same numbers pass at 10. Since it is an angle, a given height
        // difference weighs less the wider the pair.
        if (lineAngle(getVector(*pair.left, *pair.right), horizontalVector) > pair.largestTilt) {
            problems.insert(pair.uneven);
        }
    }
    for (const auto& pair : pairs) {
        // With root at 0.50, knees at 0.36 and 0.55 are 0.14 and 0.05 away; the difference of 0.09
        // is reported as offCenterKnees.
        if (!testJointHorizontalOffset(*pair.left, *pair.right, rootX, 0.07)) problems.insert(pair.offCenter);
    }
    return problems;
}

std::optional<PoseProblemSet> PoseApprover::checkAlignment(const JointMap& joints) {
    const auto found =
        lookUp<4>(joints, {&JointName::neck, &JointName::root, &JointName::leftAnkle, &JointName::rightAnkle});
    if (!found) return std::nullopt;
    const auto& [neck, root, leftAnkle, rightAnkle] = *found;

    PoseProblemSet problems;
    // The folded angles below are the same for a torso and its reverse, so this comparison alone
    // tells an inverted body from an upright one.
    if (neck->location().y < root->location().y) problems.insert(PoseProblem::upsideDown);
    const JointVector torso = getVector(*neck, *root);
    if (lineAngle(torso, verticalVector) > 10) problems.insert(PoseProblem::leaning);
    // lineAngle gives at most 90, which is perpendicular, so one lower bound covers tilts to
    // either side. Coinciding ankles give a zero vector, measure 0 and are reported too.
    if (lineAngle(torso, getVector(*rightAnkle, *leftAnkle)) < 80) problems.insert(PoseProblem::feetNotPerpendicular);
    return problems;
}

}  // namespace ovrix
