/*
 * Checks the stance rules one by one at their limits, then the approver that combines them. Each
 * table row starts from a stance that passes, changes a few joints, and compares the complete set
 * of problems that one check reports. The helpers before the tables place joints at given angles
 * or offsets; where a limit itself is tested, they nudge a joint until the measured value is
 * exact. The last tests cover missing joints, the number of people, several problems at once, and
 * the raw names of the problems.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "PoseTestSupport.hpp"
#include "core/CameraKit/Posing/Approval/JointGeometry.hpp"
#include "core/CameraKit/Posing/Approval/PoseApprover.hpp"

namespace ovrix {
namespace {

using namespace testing;
using P = PoseProblem;
using R = PoseResult;
using Check = std::optional<PoseProblemSet> (*)(const JointMap&);

// Radians in one degree: the helpers take degrees, while the standard sine and cosine take
// radians.
constexpr double degree = std::numbers::pi / 180;

// The joint at `length` from `origin`, `angle` degrees out from straight down, towards +x when `side`
// is +1 and towards −x when −1.
Point limb(Point origin, double angle, double length, double side) {
    // y grows upwards, so angle 0 puts the joint `length` below the origin. From {0.5, 0.5} with
    // length 0.2, 90 degrees and side +1 the result is about {0.7, 0.5}.
    return {origin.x + side * length * std::sin(angle * degree), origin.y - length * std::cos(angle * degree)};
}

// The unsigned angle in degrees, folded to at most 90, between `reference` and the line from one
// joint to the other. The map is rebuilt on each call, so a search that moves a joint measures its
// current position. Both joints have to be in the list.
double lineAngleOf(const Joints& joints, const JointName& from, const JointName& to, JointVector reference) {
    const JointMap map = jointMapOf(joints);
    return std::abs(calculateAcuteAngle(reference, getVector(*map.find(from), *map.find(to))));
}

// Places `moved` at `angle` degrees from the line `from` → `moved` to `reference`, exactly.
Joints exactAngle(Joints joints, const JointName& from, const JointName& moved, JointVector reference, double angle) {
    // `joint` refers into the local copy that the lambda measures, so each nudge shows in the next
    // measurement. The trigonometry alone lands only near the wanted angle, which is not enough to
    // test whether a limit is inclusive.
    Point& joint = at(joints, moved);
    EXPECT_TRUE(nudgeUntilExact(joint, [&] { return lineAngleOf(joints, from, moved, reference); }, angle))
        << "no position gives exactly " << angle;
    return joints;
}

// Takes its joints by value, so the caller's list stays as it was.
Joints moved(Joints joints, const JointName& name, Point location) { return with(std::move(joints), name, location); }


// One row of the tables. `joints` is a function rather than a finished list, so the joints are
// built while the test runs and an expectation that fails in a helper is reported under the case
// that needed it.
struct StanceCase {
    const char* name;
    Check check;
    std::function<Joints()> joints;
    PoseProblemSet expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StanceCase. Failures then show the name of the case instead of the bytes of the struct.
void PrintTo(const StanceCase& c, std::ostream* out) { *out << c.name; }

class StanceRules : public ::testing::TestWithParam<StanceCase> {};

TEST_P(StanceRules, AddTheirProblems) {
    const auto found = GetParam().check(jointMapOf(GetParam().joints()));
    // A check returns no value when a joint it needs is missing, so the test has to stop here
    // before reading the set. The comparison that follows is for equality: an unexpected extra
    // problem fails the case just as a missing one does.
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, GetParam().expected);
}

Joints rightArmAt(double angle, double length = 0.12) {
    auto joints = stanceJoints();
    // Only the elbow moves; the wrist keeps its place in the stance. The right joints lie at
    // larger x, hence side +1 here and -1 in leftArmAt.
    return moved(joints, JointName::rightElbow, limb(at(joints, JointName::rightShoulder), angle, length, +1));
}

Joints leftArmAt(double angle) {
    auto joints = stanceJoints();
    return moved(joints, JointName::leftElbow, limb(at(joints, JointName::leftShoulder), angle, 0.12, -1));
}

Joints rightThighAt(double angle) {
    auto joints = stanceJoints();
    // The thigh is drawn from the root, not from the hip, to match the line that the leg cases
    // measure.
    return moved(joints, JointName::rightKnee, limb(at(joints, JointName::root), angle, 0.2, +1));
}

Joints leftThighAt(double angle) {
    auto joints = stanceJoints();
    return moved(joints, JointName::leftKnee, limb(at(joints, JointName::root), angle, 0.2, -1));
}

// Raises the right joint of a pair so that the pair's line tilts by about `angle` degrees.
Joints tilted(const JointName& left, const JointName& right, double angle) {
    auto joints = stanceJoints();
    const double width = at(joints, right).x - at(joints, left).x;
    // Only y changes, so the distances from the centre line stay the same and no off-centre
    // problem joins the tilt. For a pair 0.2 apart, 6 degrees raise the right joint by 0.2 *
    // tan(6°), about 0.021.
    at(joints, right).y = at(joints, left).y + width * std::tan(angle * degree);
    return joints;
}

Joints tiltedExactly(const JointName& left, const JointName& right, double angle) {
    // The tilted joints are the starting point; the right joint is then nudged until the line
    // measures the angle exactly.
    return exactAngle(tilted(left, right, angle), left, right, horizontalVector, angle);
}

// Moves the right joint of a pair outwards so that the two distances from root.x differ by `difference`.
Joints offCentre(const JointName& right, double difference, bool exactly) {
    auto joints = stanceJoints();
    // Works for shoulders and ankles only: any name other than rightShoulder is paired with the
    // left ankle.
    const JointName left = right == JointName::rightShoulder ? JointName::leftShoulder : JointName::leftAnkle;
    // Gives the wanted difference when the pair starts symmetric about root.x, apart from
    // rounding, which the nudging below removes.
    at(joints, right).x += difference;
    if (exactly) {
        Point& joint = at(joints, right);
        EXPECT_TRUE(nudgeUntilExact(
            joint,
            [&] {
                const JointMap map = jointMapOf(joints);
                const double rootX = map.find(JointName::root)->location().x;
                return std::abs(jointCenterOffsetX(*map.find(left), rootX) - jointCenterOffsetX(*map.find(right), rootX));
            },
            difference));
    }
    return joints;
}

// The torso leaning `angle` degrees with the ankle line kept perpendicular to it.
Joints leaningBy(double angle, bool exactly) {
    auto joints = stanceJoints();
    const Point root = at(joints, JointName::root);
    // The neck stays 0.25 from the root and moves towards +x. At 10 degrees it is about 0.043 to
    // the side and 0.246 above.
    at(joints, JointName::neck) = {root.x + 0.25 * std::sin(angle * degree), root.y + 0.25 * std::cos(angle * degree)};
    if (exactly) {
        EXPECT_TRUE(nudgeUntilExact(at(joints, JointName::neck),
                                    [&] { return lineAngleOf(joints, JointName::neck, JointName::root, verticalVector); },
                                    angle));
    }
    // The ankles have to turn with the torso, or feetNotPerpendicular would be reported along with
    // the lean. The torso points along (sin, cos) and the ankle line along (-cos, sin), whose dot
    // product is zero. This comes after the nudging, which moves the neck by no more than a
    // rounding error.
    const Point rightAnkle = at(joints, JointName::rightAnkle);
    at(joints, JointName::leftAnkle) = {rightAnkle.x - 0.3 * std::cos(angle * degree),
                                        rightAnkle.y + 0.3 * std::sin(angle * degree)};
    return joints;
}

// The ankle line turned by `angle` degrees from the horizontal, the torso upright.
Joints feetTurned(double angle) {
    auto joints = stanceJoints();
    const Point rightAnkle = at(joints, JointName::rightAnkle);
    // The left ankle goes down here, whereas it goes up in leaningBy. With the torso still
    // upright, the angle between the two lines is off from 90 by the full `angle`.
    at(joints, JointName::leftAnkle) = {rightAnkle.x - 0.3 * std::cos(angle * degree),
                                        rightAnkle.y - 0.3 * std::sin(angle * degree)};
    return joints;
}

// Each row calls one check directly, so joints that would also break another check's rules don't
// affect its expected set.
const Check arms = &PoseApprover::checkArms;
const Check legs = &PoseApprover::checkLegs;
const Check symmetry = &PoseApprover::checkSymmetry;
const Check alignment = &PoseApprover::checkAlignment;

// Joint names and problem names are mirrored: moving the joints named left reports a problem of
// the right arm, and the other way round. The upper arm has to be at least 22 degrees from the
// vertical, with 22 itself allowed, and becomes too high between 54.9 and 55.1.
INSTANTIATE_TEST_SUITE_P(
    Arms, StanceRules,
    ::testing::Values(
        StanceCase{"stance_passes", arms, stanceJoints, {}},
        StanceCase{"leftWristAboveElbow_rightArmRaised", arms,
                   [] {
                       auto j = stanceJoints();
                       at(j, JointName::leftWrist).y = at(j, JointName::leftElbow).y + 0.01;
                       return j;
                   },
                   {P::rightArmRaised}},
        StanceCase{"rightWristAboveElbow_leftArmRaised", arms,
                   [] {
                       auto j = stanceJoints();
                       at(j, JointName::rightWrist).y = at(j, JointName::rightElbow).y + 0.01;
                       return j;
                   },
                   {P::leftArmRaised}},
        StanceCase{"bothWristsRaised_armsRaised", arms,
                   [] {
                       auto j = stanceJoints();
                       // Two raised wrists report armsRaised in addition to the two single-arm
                       // problems, not in place of them.
                       at(j, JointName::leftWrist).y = at(j, JointName::leftElbow).y + 0.01;
                       at(j, JointName::rightWrist).y = at(j, JointName::rightElbow).y + 0.01;
                       return j;
                   },
                   {P::armsRaised, P::rightArmRaised, P::leftArmRaised}},
        StanceCase{"wristExactlyAtElbowHeight_passes", arms,
                   [] {
                       auto j = stanceJoints();
                       // Equal height is not raised: the wrist has to be strictly above the elbow.
                       at(j, JointName::leftWrist).y = at(j, JointName::leftElbow).y;
                       return j;
                   },
                   {}},
        StanceCase{"leftElbowInsideShoulder_elbowsNotSpread", arms,
                   [] {
                       auto j = stanceJoints();
                       // One move breaks two rules: the elbow is no longer outside the shoulder,
                       // and the upper arm no longer reaches 22 degrees.
                       at(j, JointName::leftElbow).x = 0.43;
                       return j;
                   },
                   {P::elbowsNotSpread, P::rightArmNotSpread}},
        StanceCase{"rightWristInsideElbow_wristsNotSpread", arms,
                   [] {
                       auto j = stanceJoints();
                       // The elbow stays in place, so the angle of the upper arm is still good and
                       // the wrist rule is reported alone.
                       at(j, JointName::rightWrist).x = at(j, JointName::rightElbow).x - 0.01;
                       return j;
                   },
                   {P::wristsNotSpread}},
        StanceCase{"rightUpperArmExactly22_passes", arms,
                   [] { return exactAngle(rightArmAt(22), JointName::rightShoulder, JointName::rightElbow, verticalVector, 22); },
                   {}},
        StanceCase{"rightUpperArm21_9_leftArmNotSpread", arms, [] { return rightArmAt(21.9); }, {P::leftArmNotSpread}},
        // No double position gives exactly 55 through the folded angle; 54.9 shows the bound's side.
        StanceCase{"rightUpperArm54_9_passes", arms, [] { return rightArmAt(54.9); }, {}},
        StanceCase{"rightUpperArm55_1_leftArmTooHigh", arms, [] { return rightArmAt(55.1); }, {P::leftArmTooHigh}},
        StanceCase{"rightUpperArmHorizontal_leftArmTooHigh", arms, [] { return rightArmAt(90); }, {P::leftArmTooHigh}},
        StanceCase{"leftUpperArm21_9_rightArmNotSpread", arms, [] { return leftArmAt(21.9); }, {P::rightArmNotSpread}},
        StanceCase{"leftUpperArmExactly22_passes", arms,
                   [] { return exactAngle(leftArmAt(22), JointName::leftShoulder, JointName::leftElbow, verticalVector, 22); },
                   {}},
        StanceCase{"leftUpperArmHorizontal_rightArmTooHigh", arms, [] { return leftArmAt(90); }, {P::rightArmTooHigh}}),
    [](const auto& info) { return std::string(info.param.name); });

// A thigh may be 23 to 40 degrees from the vertical, both ends included: 22.9 is not spread and
// 40.1 is too wide. The sides are mirrored as in the arm cases, so the right knee reports the left
// leg.
INSTANTIATE_TEST_SUITE_P(
    Legs, StanceRules,
    ::testing::Values(
        StanceCase{"stance_passes", legs, stanceJoints, {}},
        StanceCase{"rightThighExactly23_passes", legs,
                   [] { return exactAngle(rightThighAt(23), JointName::root, JointName::rightKnee, verticalVector, 23); },
                   {}},
        StanceCase{"rightThigh22_9_leftLegNotSpread", legs, [] { return rightThighAt(22.9); }, {P::leftLegNotSpread}},
        StanceCase{"rightThighExactly40_passes", legs,
                   [] { return exactAngle(rightThighAt(40), JointName::root, JointName::rightKnee, verticalVector, 40); },
                   {}},
        StanceCase{"rightThigh40_1_leftLegTooWide", legs, [] { return rightThighAt(40.1); }, {P::leftLegTooWide}},
        StanceCase{"leftThigh22_9_rightLegNotSpread", legs, [] { return leftThighAt(22.9); }, {P::rightLegNotSpread}},
        StanceCase{"leftThighExactly40_passes", legs,
                   [] { return exactAngle(leftThighAt(40), JointName::root, JointName::leftKnee, verticalVector, 40); },
                   {}},
        StanceCase{"leftThigh40_1_rightLegTooWide", legs, [] { return leftThighAt(40.1); }, {P::rightLegTooWide}}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit on tilt depends on the pair: shoulders pass at exactly 6 degrees, ankles at 8 and
// knees at 10. The two kinds of limit treat equality differently: a tilt exactly at its limit
// passes, while distances from the centre that differ by exactly 0.07 already fail.
INSTANTIATE_TEST_SUITE_P(
    Symmetry, StanceRules,
    ::testing::Values(
        StanceCase{"stance_passes", symmetry, stanceJoints, {}},
        StanceCase{"shouldersTiltedExactly6_pass", symmetry,
                   [] { return tiltedExactly(JointName::leftShoulder, JointName::rightShoulder, 6); }, {}},
        StanceCase{"shouldersTilted6_1_unevenShoulders", symmetry,
                   [] { return tilted(JointName::leftShoulder, JointName::rightShoulder, 6.1); }, {P::unevenShoulders}},
        StanceCase{"elbowsTilted6_1_unevenElbows", symmetry,
                   [] { return tilted(JointName::leftElbow, JointName::rightElbow, 6.1); }, {P::unevenElbows}},
        StanceCase{"wristsTilted6_1_unevenWrists", symmetry,
                   [] { return tilted(JointName::leftWrist, JointName::rightWrist, 6.1); }, {P::unevenWrists}},
        StanceCase{"kneesTilted9_pass", symmetry, [] { return tilted(JointName::leftKnee, JointName::rightKnee, 9); }, {}},
        StanceCase{"kneesTiltedExactly10_pass", symmetry,
                   [] { return tiltedExactly(JointName::leftKnee, JointName::rightKnee, 10); }, {}},
        StanceCase{"kneesTilted10_1_unevenKnees", symmetry,
                   [] { return tilted(JointName::leftKnee, JointName::rightKnee, 10.1); }, {P::unevenKnees}},
        StanceCase{"anklesTiltedExactly8_pass", symmetry,
                   [] { return tiltedExactly(JointName::leftAnkle, JointName::rightAnkle, 8); }, {}},
        StanceCase{"anklesTilted9_unevenAnkles", symmetry,
                   [] { return tilted(JointName::leftAnkle, JointName::rightAnkle, 9); }, {P::unevenAnkles}},
        StanceCase{"shouldersOffByExactly007_offCenterShoulders", symmetry,
                   [] { return offCentre(JointName::rightShoulder, 0.07, true); }, {P::offCenterShoulders}},
        StanceCase{"shouldersOffBy0069_centred", symmetry, [] { return offCentre(JointName::rightShoulder, 0.069, false); },
                   {}},
        StanceCase{"anklesOffBy0071_offCenterAnkles", symmetry,
                   [] { return offCentre(JointName::rightAnkle, 0.071, false); }, {P::offCenterAnkles}},
        StanceCase{"elbowsOffCentre", symmetry,
                   [] {
                       auto j = stanceJoints();
                       // A sideways move leaves the elbows level, so the offset is reported
                       // without unevenElbows.
                       at(j, JointName::leftElbow).x -= 0.08;
                       return j;
                   },
                   {P::offCenterElbows}},
        StanceCase{"wristsAndKneesOffCentre", symmetry,
                   [] {
                       auto j = stanceJoints();
                       // Two pairs are off at once, each moved outwards by 0.08, which is over
                       // 0.07. Both are reported, so the check doesn't stop at the first.
                       at(j, JointName::rightWrist).x += 0.08;
                       at(j, JointName::leftKnee).x -= 0.08;
                       return j;
                   },
                   {P::offCenterWrists, P::offCenterKnees}}),
    [](const auto& info) { return std::string(info.param.name); });

// The lean is measured as a folded angle, so a neck straight below the root has a lean of 0 and
// counts as upside down, not leaning. A neck on the root gives a zero vector, whose angle to any
// line is 0: that is no lean, but it is also not perpendicular to the ankles. A lean of exactly 10
// degrees passes.
INSTANTIATE_TEST_SUITE_P(
    Alignment, StanceRules,
    ::testing::Values(
        StanceCase{"stance_passes", alignment, stanceJoints, {}},
        StanceCase{"neckBelowRoot_upsideDownNotLeaning", alignment,
                   [] { return moved(stanceJoints(), JointName::neck, {0.5, 0.3}); }, {P::upsideDown}},
        StanceCase{"neckOnRoot_feetNotPerpendicular", alignment,
                   [] { return moved(stanceJoints(), JointName::neck, {0.5, 0.5}); }, {P::feetNotPerpendicular}},
        StanceCase{"leaningExactly10_passes", alignment, [] { return leaningBy(10, true); }, {}},
        StanceCase{"leaning10_5_leaning", alignment, [] { return leaningBy(10.5, false); }, {P::leaning}},
        StanceCase{"feetTurned9_pass", alignment, [] { return feetTurned(9); }, {}},
        StanceCase{"feetTurned11_feetNotPerpendicular", alignment, [] { return feetTurned(11); },
                   {P::feetNotPerpendicular}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PoseApprover, NeedsOneCompletePerson) {
    EXPECT_EQ(PoseApprover::determinePoseAcceptability(std::nullopt), R::incompleteData());
    // For the approver an empty list is the same as no list: incomplete data, not an empty frame.
    EXPECT_EQ(PoseApprover::determinePoseAcceptability(std::vector<Pose>{}), R::incompleteData());
    const auto person = poseOf(stanceJoints());
    EXPECT_EQ(PoseApprover::determinePoseAcceptability(std::vector{person, person}), R::multiplePoses());
    EXPECT_EQ(PoseApprover::determinePoseAcceptability(std::vector{person}), R::approved());
    EXPECT_EQ(PoseApprover::determinePoseAcceptability(std::vector{poseOf(without(stanceJoints(), JointName::nose))}),
              R::approved());
    for (const auto& [name, location] : stanceJoints()) {
        // The nose is the one joint of the stance that may be missing, as the expectation above
        // shows. Each other joint is taken out in turn, so a joint added to stanceJoints has to be
        // needed by the approver or be skipped here too.
        if (name == JointName::nose) continue;
        EXPECT_EQ(PoseApprover::determinePoseAcceptability(std::vector{poseOf(without(stanceJoints(), name))}),
                  R::incompleteData())
            << name.rawValue();
    }
}

TEST(PoseApprover, ReportsEveryProblemAtOnce) {
    // The three changes break rules of three different checks: the lean belongs to alignment, the
    // raised shoulder to symmetry and the wrist inside its elbow to arms. Finding them together
    // shows that a failure in one check doesn't keep the others from running.
    auto joints = leaningBy(15, false);
    at(joints, JointName::rightShoulder).y += 0.05;
    at(joints, JointName::rightWrist).x = at(joints, JointName::rightElbow).x - 0.01;
    const auto result = PoseApprover::determinePoseAcceptability(std::vector{poseOf(joints)});
    ASSERT_EQ(result.kind(), R::Kind::failed);
    // Tests for membership rather than equality, because these changes may break further rules as
    // well.
    for (P problem : {P::leaning, P::unevenShoulders, P::wristsNotSpread}) {
        EXPECT_TRUE(result.problems().contains(problem)) << rawValue(problem);
    }
}

TEST(PoseApprover, ChecksOnAnIncompleteMapGiveNoVerdict) {
    // Each check depends on its own joints only. Without the right knee, legs and symmetry have no
    // verdict, while arms and alignment still give one.
    const JointMap map = jointMapOf(without(stanceJoints(), JointName::rightKnee));
    EXPECT_FALSE(PoseApprover::checkLegs(map));
    EXPECT_FALSE(PoseApprover::checkSymmetry(map));
    // True here means that there is a verdict, not that the set of problems is empty.
    EXPECT_TRUE(PoseApprover::checkArms(map));
    EXPECT_TRUE(PoseApprover::checkAlignment(map));
    EXPECT_FALSE(PoseApprover::checkAlignment(JointMap()));
}

TEST(PoseProblem, RawValuesAreTheCaseNamesInOrder) {
    const char* names[] = {"armsRaised", "rightArmRaised", "leftArmRaised", "rightArmTooHigh", "rightArmNotSpread",
                           "leftArmTooHigh", "leftArmNotSpread", "legsNotSpread", "rightLegNotSpread",
                           "rightLegTooWide", "leftLegNotSpread", "leftLegTooWide", "feetNotPerpendicular", "leaning",
                           "unevenShoulders", "unevenElbows", "unevenWrists", "unevenKnees", "unevenAnkles",
                           "offCenterShoulders", "offCenterElbows", "offCenterWrists", "offCenterKnees",
                           "offCenterAnkles", "elbowsNotSpread", "wristsNotSpread", "upsideDown"};
    // Names are matched to values by position, so a new case in the middle of the enum needs its
    // name at the same place in the list.
    for (int i = 0; i < 27; ++i) {
        EXPECT_EQ(rawValue(static_cast<P>(i)), names[i]);
        EXPECT_EQ(poseProblemFromRawValue(names[i]), static_cast<P>(i));
    }
    EXPECT_FALSE(poseProblemFromRawValue("Leaning"));
    EXPECT_FALSE(poseProblemFromRawValue(""));
    // The description lists the raw names, so renaming a problem changes this text too.
    EXPECT_EQ(R::failed({P::leaning, P::unevenShoulders}).description(), "PoseResult.failed: [leaning, unevenShoulders]");
    EXPECT_EQ(R::multiplePoses().description(), "PoseResult.multiplePoses");
}

}  // namespace
}  // namespace ovrix
