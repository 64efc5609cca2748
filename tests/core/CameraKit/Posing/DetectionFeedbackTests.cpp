/*
 * Pins how the verdicts on framing and stance become one DetectionFeedback value. The enum test
 * ties raw strings to integer values, and the reduction test turns sets of pose problems into a
 * single failure by priority. The generator test then runs whole poses through both stages under
 * each flag setting it lists. Poses are built from joint lists by the shared helpers, so a change
 * to the standard stance or framed joints can change what these tables exercise.
 */
#include <gtest/gtest.h>

#include "PoseTestSupport.hpp"
#include "core/CameraKit/Posing/Approval/DetectionFeedbackGenerator.hpp"
#include "core/CameraKit/Posing/Approval/PoseApprover.hpp"
#include "core/CameraKit/Posing/Approval/PositionApprover.hpp"

namespace ovrix {
namespace {

using namespace testing;
using F = DetectionFailure;
using FB = DetectionFeedback;
using P = PoseProblem;

TEST(DetectionFailure, RawValuesAreTheCaseNamesInOrder) {
    const char* names[] = {"tooFar", "tooClose", "tooFarLeft", "tooFarRight", "backward", "cameraTooHigh",
                           "cameraTooLow", "emptySpaceTop", "emptySpaceBottom", "notUpright", "badLegPose",
                           "badArmPose", "rightArmRaised", "leftArmRaised", "rightArmTooHigh", "leftArmTooHigh",
                           "rightArmTooLow", "leftArmTooLow", "badArmAlignment"};
    // The cast from i follows the declaration order, so inserting or moving a case shifts the
    // names after it and fails here. Both directions are checked: value to string and back.
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(rawValue(static_cast<F>(i)), names[i]);
        EXPECT_EQ(detectionFailureFromRawValue(names[i]), static_cast<F>(i));
    }
    // Parsing is exact: "TooFar" fails on case and "tooFar " on its trailing space. "approved" is
    // a kind of feedback and not a failure, so it has no value here either.
    for (const char* text : {"TooFar", "", "approved", "tooFar "}) EXPECT_FALSE(detectionFailureFromRawValue(text)) << text;
    // Each positioning problem from 0 to 8 has to map to a failure spelled the same, whatever
    // number that failure has.
    for (int i = 0; i < 9; ++i) {
        const auto problem = static_cast<PositioningProblem>(i);
        EXPECT_EQ(rawValue(detectionFailure(problem)), toString(problem));
    }
}

TEST(DetectionFeedback, EqualityAndDescriptions) {
    EXPECT_EQ(FB::failed(F::tooFar), FB::failed(F::tooFar));
    EXPECT_NE(FB::failed(F::tooFar), FB::failed(F::tooClose));
    EXPECT_NE(FB::failed(F::tooFar), FB::approved());
    EXPECT_EQ(FB::emptyFrame(), FB::emptyFrame());
    EXPECT_NE(FB::emptyFrame(), FB::incompleteData());
    // A failure is described with the prefix "FrameFeedback.failed", the other kinds with
    // "PoseResult". The strings are compared whole, so making the prefixes alike breaks this test.
    EXPECT_EQ(FB::failed(F::cameraTooLow).description(), "FrameFeedback.failed: cameraTooLow");
    EXPECT_EQ(FB::approved().description(), "PoseResult.approved");
    EXPECT_EQ(FB::emptyFrame().description(), "PoseResult.emptyFrame");
    EXPECT_EQ(FB::incompleteData().description(), "PoseResult.incompleteData");
    EXPECT_EQ(FB::multiplePeople().description(), "PoseResult.multiplePeople");
    // Case order is part of the contract.
    EXPECT_EQ(static_cast<int>(FB::Kind::failed), 0);
    EXPECT_EQ(static_cast<int>(FB::Kind::multiplePeople), 4);
}

TEST(DetectionFeedback, StanceProblemsReduceByPriority) {
    struct Case {
        PoseProblemSet problems;
        FB expected;
    };
    // Most two-problem rows pair a problem with one that ranks lower, so together they spell out
    // the ranking. For example, leftArmRaised beats rightArmTooHigh, which beats leftArmTooHigh,
    // which beats rightArmNotSpread. In the last row the pose result is a failure, yet
    // feetNotPerpendicular alone yields approved feedback.
    const Case cases[] = {
        {{P::leaning, P::legsNotSpread}, FB::failed(F::badLegPose)},
        {{P::offCenterKnees}, FB::failed(F::badLegPose)},
        {{P::unevenAnkles, P::armsRaised}, FB::failed(F::badLegPose)},
        {{P::upsideDown, P::armsRaised}, FB::failed(F::notUpright)},
        {{P::armsRaised, P::rightArmRaised}, FB::failed(F::badArmPose)},
        {{P::rightArmRaised, P::leftArmRaised}, FB::failed(F::rightArmRaised)},
        {{P::leftArmRaised, P::rightArmTooHigh}, FB::failed(F::leftArmRaised)},
        {{P::rightArmTooHigh, P::leftArmTooHigh}, FB::failed(F::rightArmTooHigh)},
        {{P::leftArmTooHigh, P::rightArmNotSpread}, FB::failed(F::leftArmTooHigh)},
        {{P::rightArmNotSpread, P::leftArmNotSpread}, FB::failed(F::rightArmTooLow)},
        {{P::leftArmNotSpread, P::unevenShoulders}, FB::failed(F::leftArmTooLow)},
        {{P::offCenterWrists}, FB::failed(F::badArmAlignment)},
        {{P::elbowsNotSpread, P::feetNotPerpendicular}, FB::failed(F::badArmAlignment)},
        {{P::feetNotPerpendicular}, FB::approved()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PoseResult::failed(c.problems).detectionFeedback(), c.expected) << PoseResult::failed(c.problems).description();
    }
    EXPECT_EQ(PoseResult::multiplePoses().detectionFeedback(), FB::multiplePeople());
    EXPECT_EQ(PoseResult::incompleteData().detectionFeedback(), FB::incompleteData());
    // The framing result and the stance result use the same feedback for several people, so a
    // caller can't tell from it which stage found them.
    EXPECT_EQ(PositioningResult::multiplePoses().detectionFeedback(), FB::multiplePeople());
    EXPECT_EQ(PositioningResult::failed(PositioningProblem::backward).detectionFeedback(), FB::failed(F::backward));
}

TEST(DetectionFeedbackGenerator, FramingFirstThenStance) {
    const auto stance = std::vector{poseOf(stanceJoints())};
    auto framedBadStance = framedJoints();  // framed, but the elbows hang straight down
    const auto framed = std::vector{poseOf(framedBadStance)};
    // Without a nose but with an ear, framing reads the person as facing away. The stance check
    // doesn't need the nose, so the same pose passes when stance is judged alone.
    auto backward = stanceJoints();
    backward = without(backward, JointName::nose);
    backward.emplace_back(JointName::leftEar, Point{0.48, 0.8});
    const auto facingAway = std::vector{poseOf(backward)};
    const auto two = std::vector{poseOf(stanceJoints()), poseOf(stanceJoints())};
    // No pose list at all, as opposed to an empty one. With framing on, either gives emptyFrame;
    // with stance alone, the missing list gives incompleteData.
    const std::optional<std::vector<Pose>> none;

    struct Case {
        const char* name;
        std::optional<std::vector<Pose>> poses;
        bool includePosition;
        bool includePose;
        FB expected;
    };
    const Case cases[] = {
        {"no flags, nothing judged", none, false, false, FB::approved()},
        {"no flags, two people", two, false, false, FB::approved()},
        {"framing, none", none, true, false, FB::emptyFrame()},
        {"framing and stance, empty", std::vector<Pose>{}, true, true, FB::emptyFrame()},
        {"framing, two", two, true, false, FB::multiplePeople()},
        {"stance only, two", two, false, true, FB::multiplePeople()},
        {"stance only, none", none, false, true, FB::incompleteData()},
        {"framing failure wins", facingAway, true, true, FB::failed(F::backward)},
        {"framing only ignores stance", framed, true, false, FB::approved()},
        {"stance after framing", framed, true, true,
         PoseApprover::determinePoseAcceptability(framed).detectionFeedback()},
        {"stance alone", facingAway, false, true, FB::approved()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectionFeedbackGenerator::generateFeedback(c.poses, c.includePosition, c.includePose), c.expected)
            << c.name;
    }
    // The row "stance after framing" takes its expected value from PoseApprover itself. This line
    // makes sure that value is a rejection, since otherwise the row would also pass if the stance
    // stage were skipped.
    EXPECT_NE(PoseApprover::determinePoseAcceptability(framed).detectionFeedback(), FB::approved());
}

}  // namespace
}  // namespace ovrix
