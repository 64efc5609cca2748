/*
 * Checks how a single pose is judged for its place in the frame. Tests take framedJoints, which
 * passes, move or remove joints with small helpers, and compare the verdict of PositionApprover.
 * The number of poses and the required joints are checked apart from the framing rules, which run
 * as a table where each case sits on a limit, just past it, or where two rules compete.
 * Coordinates are normalized with y up, so a larger y is higher in the frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "PoseTestSupport.hpp"
#include "core/CameraKit/Posing/Approval/JointGeometry.hpp"
#include "core/CameraKit/Posing/Approval/PositionApprover.hpp"

namespace ovrix {
namespace {

using namespace testing;
using P = PositioningProblem;
using R = PositioningResult;

// Steps to the neighbouring double, the smallest change that can cross a limit. The 2 and -2 only
// give the direction, so values must lie between them.
double above(double value) { return std::nextafter(value, 2.0); }
double below(double value) { return std::nextafter(value, -2.0); }

// Moves the head (nose and eyes) so that its highest point is `h`.
Joints headAt(Joints joints, double h) {
    // The eyes go 0.01 below the nose, so the nose is the top at h and an eye takes over at h -
    // 0.01 when the nose is removed. The ears stay at 0.78 and do not count: with h just under
    // 0.68 the verdict is still that the head is too low.
    at(joints, JointName::nose).y = h;
    at(joints, JointName::leftEye).y = h - 0.01;
    at(joints, JointName::rightEye).y = h - 0.01;
    return joints;
}

Joints anklesAt(Joints joints, double a) {
    // The left ankle is the lower one, so a is the height the rules see; the right one is 0.01
    // higher.
    at(joints, JointName::leftAnkle).y = a;
    at(joints, JointName::rightAnkle).y = a + 0.01;
    return joints;
}

Joints rootAt(Joints joints, double y) {
    at(joints, JointName::root).y = y;
    return joints;
}

// Takes the right hip first and the left hip second, the reverse of the order in the joint lists.
// Swapping the arguments turns tooFarLeft cases into tooFarRight ones.
Joints hipsAt(Joints joints, double rightX, double leftX) {
    at(joints, JointName::rightHip).x = rightX;
    at(joints, JointName::leftHip).x = leftX;
    return joints;
}

// Wraps exactly one pose, so the verdict cannot be emptyFrame or multiplePoses.
R judge(const Joints& joints) { return PositionApprover::determinePositionAcceptability(std::vector{poseOf(joints)}); }

TEST(PositionApprover, NoPoseSeveralPosesAndMissingJoints) {
    EXPECT_EQ(PositionApprover::determinePositionAcceptability(std::nullopt), R::emptyFrame());
    EXPECT_EQ(PositionApprover::determinePositionAcceptability(std::vector<Pose>{}), R::emptyFrame());
    const auto person = poseOf(framedJoints());
    // The same pose twice is enough for multiplePoses: poses are counted, not compared.
    EXPECT_EQ(PositionApprover::determinePositionAcceptability(std::vector{person, person}), R::multiplePoses());
    EXPECT_EQ(judge(framedJoints()), R::approved());

    // Each of these nine joints is needed on its own, so taking away a single one gives
    // incompleteData. Head joints are not in the list because their absence has framing verdicts
    // of its own.
    for (const auto* name : {&JointName::leftWrist, &JointName::rightWrist, &JointName::leftAnkle,
                             &JointName::rightAnkle, &JointName::leftShoulder, &JointName::rightShoulder,
                             &JointName::leftHip, &JointName::rightHip, &JointName::root}) {
        EXPECT_EQ(judge(without(framedJoints(), *name)), R::incompleteData()) << name->rawValue();
    }
    // The neck and a knee may both be missing, since no framing rule needs them.
    EXPECT_EQ(judge(without(without(framedJoints(), JointName::neck), JointName::leftKnee)), R::approved());
}

// The joints come from a function, so a list is built when its test runs. The name becomes part of
// the test's name, so it must be unique and hold only letters, digits and underscores.
struct FramingCase {
    const char* name;
    std::function<Joints()> joints;
    R expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FramingCase. Without it a failure would print the raw bytes of the parameter.
void PrintTo(const FramingCase& c, std::ostream* out) { *out << c.name; }

class FramingRules : public ::testing::TestWithParam<FramingCase> {};

TEST_P(FramingRules, GiveTheFirstFailingRule) { EXPECT_EQ(judge(GetParam().joints()), GetParam().expected); }

Joints headless(bool keepEar) {
    Joints joints = framedJoints();
    for (const auto* name : {&JointName::nose, &JointName::leftEye, &JointName::rightEye, &JointName::leftEar,
                             &JointName::rightEar}) {
        // Keeps the right ear alone: without eyes and nose the person counts as facing away,
        // whereas no head joint at all means the head is out of the frame and gives tooClose.
        if (keepEar && *name == JointName::rightEar) continue;
        joints = without(joints, *name);
    }
    return joints;
}

// Limits are inclusive: a root at 0.65 passes and the next double above it fails. A low head or
// high ankles give a verdict that depends on the other end: with the head just under 0.68, ankles
// at 0.15 mean emptySpaceTop and anything higher means tooFar. The hip limit uses 0.9375 and
// 0.4375, which are 15/16 and 7/16 and so exact in binary; values such as 0.3 would bring rounding
// into a case that must sit on the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, FramingRules,
    ::testing::Values(
        FramingCase{"noHeadJoint_tooClose", [] { return headless(false); }, R::failed(P::tooClose)},
        FramingCase{"onlyAnEar_backward", [] { return headless(true); }, R::failed(P::backward)},
        FramingCase{"earOnlyBeatsCameraHeight", [] { return rootAt(headless(true), 0.9); }, R::failed(P::backward)},
        FramingCase{"eyeGivesHeadHeightWithoutNose",
                    [] { return without(headAt(framedJoints(), 0.91), JointName::nose); },
                    R::failed(P::tooClose)},
        FramingCase{"absentEyesDoNotLowerNose",
                    [] { return without(without(headAt(framedJoints(), 0.8), JointName::leftEye), JointName::rightEye); },
                    R::approved()},
        FramingCase{"rootExactly065_passes", [] { return rootAt(framedJoints(), 0.65); }, R::approved()},
        FramingCase{"rootAbove065_cameraTooLow", [] { return rootAt(framedJoints(), above(0.65)); },
                    R::failed(P::cameraTooLow)},
        FramingCase{"rootExactly038_passes", [] { return rootAt(framedJoints(), 0.38); }, R::approved()},
        FramingCase{"rootBelow038_cameraTooHigh", [] { return rootAt(framedJoints(), below(0.38)); },
                    R::failed(P::cameraTooHigh)},
        FramingCase{"cameraHeightBeforeHeadRoom", [] { return rootAt(headAt(framedJoints(), 0.5), 0.7); },
                    R::failed(P::cameraTooLow)},
        FramingCase{"headExactly068_passes", [] { return headAt(framedJoints(), 0.68); }, R::approved()},
        FramingCase{"headBelow068_ankleAt015_emptySpaceTop",
                    [] { return anklesAt(headAt(framedJoints(), below(0.68)), 0.15); }, R::failed(P::emptySpaceTop)},
        FramingCase{"headBelow068_ankleOneUlpAbove015_tooFar",
                    [] { return anklesAt(headAt(framedJoints(), below(0.68)), 0.15000000000000002); },
                    R::failed(P::tooFar)},
        FramingCase{"ankleExactly022_passes", [] { return anklesAt(framedJoints(), 0.22); }, R::approved()},
        FramingCase{"ankleAbove022_headExactly082_tooFar",
                    [] { return anklesAt(headAt(framedJoints(), 0.82), above(0.22)); }, R::failed(P::tooFar)},
        FramingCase{"ankleAbove022_headAbove082_emptySpaceBottom",
                    [] { return anklesAt(headAt(framedJoints(), above(0.82)), above(0.22)); },
                    R::failed(P::emptySpaceBottom)},
        FramingCase{"ankleExactly01_passes", [] { return anklesAt(framedJoints(), 0.1); }, R::approved()},
        FramingCase{"ankleBelow01_tooClose", [] { return anklesAt(framedJoints(), below(0.1)); },
                    R::failed(P::tooClose)},
        FramingCase{"lowestAnkleDecides_rightAnkleLow",
                    [] {
                        // Both ankles start above the limit of 0.22, at 0.3 and 0.31. Lowering the
                        // right one to 0.15 makes the pose pass, so the minimum decides and not
                        // the left ankle or an average.
                        auto joints = anklesAt(framedJoints(), 0.3);
                        at(joints, JointName::rightAnkle).y = 0.15;
                        return joints;
                    },
                    R::approved()},
        FramingCase{"headExactly087_passes", [] { return headAt(framedJoints(), 0.87); }, R::approved()},
        FramingCase{"headAbove087_tooClose", [] { return headAt(framedJoints(), above(0.87)); },
                    R::failed(P::tooClose)},
        FramingCase{"rightHipFurtherOut_tooFarLeft", [] { return hipsAt(framedJoints(), 0.30, 0.45); },
                    R::failed(P::tooFarLeft)},
        FramingCase{"leftHipFurtherOut_tooFarRight", [] { return hipsAt(framedJoints(), 0.55, 0.70); },
                    R::failed(P::tooFarRight)},
        FramingCase{"hipDifferenceExactlyTolerance_passes", [] { return hipsAt(framedJoints(), 0.9375, 0.4375); },
                    R::approved()},
        FramingCase{"hipDifferenceAboveTolerance_tooFarLeft",
                    [] { return hipsAt(framedJoints(), 0.9375, above(0.4375)); }, R::failed(P::tooFarLeft)}),
    [](const ::testing::TestParamInfo<FramingCase>& info) { return std::string(info.param.name); });

TEST(PositioningResult, DescriptionsAndProblemNames) {
    EXPECT_EQ(R::approved().description(), "PositioningResult.approved");
    EXPECT_EQ(R::emptyFrame().description(), "PositioningResult.emptyFrame");
    EXPECT_EQ(R::incompleteData().description(), "PositioningResult.incompleteData");
    EXPECT_EQ(R::multiplePoses().description(), "PositioningResult.multiplePoses");
    // Only a failed result carries a problem, and its name follows after a colon. Two failures
    // with different problems are unequal, as the last check shows.
    EXPECT_EQ(R::failed(P::tooFar).description(), "PositioningResult.failed: tooFar");
    EXPECT_EQ(toString(P::emptySpaceBottom), "emptySpaceBottom");
    EXPECT_NE(R::failed(P::tooFar), R::failed(P::tooClose));
}

TEST(JointPositionRelativeToX, IsSigned) {
    const auto pose = poseOf({{JointName::leftHip, {0.3, 0.5}}, {JointName::rightHip, {0.75, 0.5}}});
    // The landmarks keep the order of the list, so index 0 is the left hip: 0.3 - 0.5 = -0.2.
    // Negative means a smaller x than the reference, and the comparison allows for rounding
    // because 0.3 is not exact in binary.
    EXPECT_DOUBLE_EQ(jointPositionRelativeToX(pose.landmarks()[0], 0.5), -0.2);
    EXPECT_DOUBLE_EQ(jointPositionRelativeToX(pose.landmarks()[1], 0.5), 0.25);
}

}  // namespace
}  // namespace ovrix
