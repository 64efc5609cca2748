/*
 * Checks how recognized points become landmarks, poses, connections and joint maps, and which
 * defaults the theme fills in. Filtering comes first: a point that fails the confidence or
 * finiteness check yields no landmark, and an observation left without landmarks yields no pose.
 * The area and the connections are then derived from the landmarks that remain. Several cases use
 * framedJoints as the complete body and remove joints from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PoseTestSupport.hpp"

namespace ovrix {
namespace {

using namespace testing;
using platform::vision::KeypointsMultiArray;

TEST(PoseLandmark, KeepsJointsFromTheThresholdUp) {
    const float threshold = defaultTheme().pointThreshold;
    // Pins the default first, because the cases below and the 0.1 used for low-confidence
    // observations depend on it.
    ASSERT_EQ(threshold, 0.2f);
    struct Case {
        const char* name;
        float confidence;
        Point location;
        bool kept;
    };
    // The threshold is inclusive. A NaN confidence compares false with everything and must end up
    // dropped, and a non-finite coordinate drops the point even at full confidence.
    const Case cases[] = {
        {"exactly the threshold", threshold, {0.5, 0.5}, true},
        {"next float below", std::nextafter(threshold, 0.0f), {0.5, 0.5}, false},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), {0.5, 0.5}, false},
        {"non-finite x", 1.0f, {std::numeric_limits<double>::quiet_NaN(), 0.5}, false},
        {"infinite y", 1.0f, {0.5, std::numeric_limits<double>::infinity()}, false},
    };
    for (const auto& c : cases) {
        const auto landmark = Pose::Landmark::make({"leftWrist", c.location, c.confidence}, defaultTheme());
        EXPECT_EQ(landmark.has_value(), c.kept) << c.name;
        if (landmark) {
            EXPECT_EQ(landmark->name(), JointName::leftWrist);
        }
    }
    // Zero is a real threshold and not a sign for "unset": confidence 0 passes because it is not
    // below it. The location {0, 0} is likewise a valid point.
    auto zeroThreshold = defaultTheme();
    zeroThreshold.pointThreshold = 0;
    EXPECT_TRUE(Pose::Landmark::make({"nose", {0, 0}, 0.0f}, zeroThreshold));
}

TEST(Pose, FromKeepsObservationsThatYieldAPose) {
    // No result stays no result, while an empty list gives an empty list, so callers can tell the
    // two apart.
    EXPECT_FALSE(Pose::from(std::nullopt, {720, 1280}, defaultTheme()));
    EXPECT_EQ(Pose::from(std::vector<HumanBodyPoseObservation>{}, {720, 1280}, defaultTheme())->size(), 0u);

    const auto kept = observationOf({{JointName::nose, {0.5, 0.8}}});
    // Both joints have 0.1, below the threshold of 0.2, so nothing is left to build a pose from.
    // Placing this observation first shows that it is skipped and leaves no empty pose in front of
    // the kept one.
    const auto allLow = observationOf({{JointName::nose, {0.5, 0.8}}, {JointName::neck, {0.5, 0.7}}}, 0.1f);
    const auto poses = Pose::from(std::vector{allLow, kept}, {720, 1280}, defaultTheme());
    ASSERT_EQ(poses->size(), 1u);
    EXPECT_EQ(poses->front().landmarks().front().name(), JointName::nose);
    EXPECT_EQ(poses->front().size(), (platform::Size{720, 1280}));
}

TEST(Pose, KeepsTheServiceOrderAndSkipsJointsItCannotGive) {
    // The service lists rightWrist but has no point for it; "tail" is a joint this build does not know.
    HumanBodyPoseObservation observation(
        {JointName::neck, JointName::rightWrist, JointName("tail"), JointName::nose},
        {{"nose", {0.5, 0.9}, 1}, {"neck", {0.5, 0.8}, 1}, {"tail", {0.5, 0.3}, 1}});
    const auto pose = Pose::make(observation, {720, 1280}, defaultTheme());
    ASSERT_TRUE(pose);
    // Four names are listed but only three have points. The order neck, tail, nose is that of the
    // name list; the points were given as nose, neck, tail.
    ASSERT_EQ(pose->landmarks().size(), 3u);
    EXPECT_EQ(pose->landmarks()[0].name(), JointName::neck);
    EXPECT_EQ(pose->landmarks()[1].name().rawValue(), "tail");
    // An unknown name is kept with its raw text, so a joint added by the service does not make the
    // pose fail.
    EXPECT_FALSE(pose->landmarks()[1].name().isKnown());
    EXPECT_EQ(pose->landmarks()[2].name(), JointName::nose);
    EXPECT_EQ(pose->multiArray(), nullptr);

    auto keypoints = std::make_shared<const KeypointsMultiArray>(std::vector<std::size_t>{1, 3}, std::vector<float>{1, 2, 3});
    HumanBodyPoseObservation withKeypoints({{"nose", {0.5, 0.9}, 1}}, keypoints);
    // Comparing shared pointers compares addresses, so this proves that the pose hands on the same
    // array and not an equal copy.
    EXPECT_EQ(Pose::make(withKeypoints, {720, 1280}, defaultTheme())->multiArray(), keypoints);
}

TEST(Pose, AreaIsTheBoundingBoxOfAllLandmarks) {
    const auto single = poseOf({{JointName::nose, {0.3, 0.4}}});
    EXPECT_EQ(single.area(), 0);
    // The list is present but empty: make has already looked for connections, and a single joint
    // has none.
    ASSERT_TRUE(single.connections);
    EXPECT_TRUE(single.connections->empty());

    const auto spread = poseOf({{JointName::leftEar, {0.25, 0.7}}, {JointName::root, {0.75, 0.0}},
                                {JointName::neck, {0.5, 0.3}}});
    // The box runs from 0.25 to 0.75 in x and from 0 to 0.7 in y, so 0.5 × 0.7 = 0.35. The ear and
    // the root count although neither gets a circle in the overlay.
    EXPECT_DOUBLE_EQ(spread.area(), 0.35);
    // An empty list must give zero, since there is no first point to start a box from.
    EXPECT_EQ(Pose::areaEstimateOfLandmarks({}), 0);
}

TEST(Pose, ConnectionsFollowTheJointPairsThatArePresent) {
    using G = JointsGroupName;
    const auto full = poseOf(framedJoints());
    ASSERT_EQ(full.connections->size(), 13u);
    // The order of the rows is part of the contract: left arm, left leg, right arm, right leg,
    // then torso. The row numbers in the cases below count in this order.
    const G groups[] = {G::leftArm, G::leftArm, G::leftLeg, G::leftLeg, G::rightArm, G::rightArm, G::rightLeg,
                        G::rightLeg, G::torso, G::torso, G::torso, G::torso, G::torso};
    for (std::size_t row = 0; row < 13; ++row) EXPECT_EQ((*full.connections)[row].group(), groups[row]) << row;
    // Connection equality ignores the group, so this checks only the end points; the loop above
    // checks the groups.
    EXPECT_EQ((*full.connections)[0],
              Pose::Connection({0.42, 0.70}, {0.37, 0.58}, G::leftArm, defaultTheme()));

    struct Case {
        JointName missing;
        std::vector<std::size_t> missingRows;  // 1-based, as in the table
    };
    const Case cases[] = {
        {JointName::leftElbow, {1, 2}},
        {JointName::neck, {9, 10}},
        {JointName::leftHip, {3, 11, 13}},
        {JointName::nose, {}},
    };
    for (const auto& c : cases) {
        const auto pose = poseOf(without(framedJoints(), c.missing));
        std::vector<Pose::Connection> expected;
        for (std::size_t row = 0; row < 13; ++row) {
            // Rows count from 1 in the table and from 0 here, hence the + 1. Without the neck,
            // rows 9 and 10 go and the other eleven keep their order.
            if (std::find(c.missingRows.begin(), c.missingRows.end(), row + 1) == c.missingRows.end()) {
                expected.push_back((*full.connections)[row]);
            }
        }
        EXPECT_EQ(*pose.connections, expected) << c.missing.rawValue();
    }
}

TEST(Pose, BuildConnectionsKeepsAListThatIsAlreadyThere) {
    auto pose = poseOf(framedJoints());
    // An empty list that is present counts as built and is left alone. Only after reset, when the
    // optional holds nothing, does buildConnections fill in the 13 rows again.
    pose.connections = std::vector<Pose::Connection>{};
    pose.buildConnections();
    EXPECT_TRUE(pose.connections->empty());
    pose.connections.reset();
    pose.buildConnections();
    EXPECT_EQ(pose.connections->size(), 13u);
}

TEST(PoseConnection, EqualityComparesOnlyTheEndPoints) {
    auto other = defaultTheme();
    other.lineWidth = 3;
    const Pose::Connection a({0.1, 0.2}, {0.3, 0.4}, JointsGroupName::torso, defaultTheme());
    EXPECT_EQ(a, Pose::Connection({0.1, 0.2}, {0.3, 0.4}, JointsGroupName::leftLeg, other));
    // Direction counts: the same two points swapped are a different connection.
    EXPECT_NE(a, Pose::Connection({0.3, 0.4}, {0.1, 0.2}, JointsGroupName::torso, defaultTheme()));
    EXPECT_NE(a, Pose::Connection({0.1, 0.2}, {0.3, 0.41}, JointsGroupName::torso, defaultTheme()));
}

TEST(PoseTheme, AbsentArgumentsTakeTheDefaults) {
    const auto theme = defaultTheme();
    EXPECT_EQ(theme.acceptableGradient.solidColor(), platform::Color::systemGreen());
    EXPECT_EQ(theme.unacceptableGradient.solidColor(), platform::Color::white());
    // A default gradient has a single stop, which is what lets it be compared as a solid colour.
    EXPECT_EQ(theme.acceptableGradient.stops().size(), 1u);
    EXPECT_EQ(theme.lineWidth, 35.0);
    EXPECT_EQ(theme.pointThreshold, 0.2f);
    EXPECT_EQ(theme.pointRadius, 20.0);
    EXPECT_EQ(theme.pointFillColor, platform::Color::white());
    EXPECT_EQ(theme.pointStrokeColor, platform::Color::darkGray());

    // Arguments go by position: line width third, threshold fourth, radius fifth, fill colour
    // sixth. Leaving out the fifth keeps its default of 20 although its neighbours are given.
    const PoseTheme given(std::nullopt, std::nullopt, 10.0, 0.5f, std::nullopt, platform::Color::black(), std::nullopt);
    EXPECT_EQ(given.lineWidth, 10.0);
    EXPECT_EQ(given.pointThreshold, 0.5f);
    EXPECT_EQ(given.pointRadius, 20.0);
    EXPECT_EQ(given.pointFillColor, platform::Color::black());
}

TEST(JointMap, LooksUpWithoutInsertingAndLaterEntriesWin) {
    JointMap map;
    // The nose comes twice with another joint in between, and the later point {0.3, 0.3} must
    // replace the earlier one.
    for (const RecognizedPoint& point : {RecognizedPoint{"nose", {0.1, 0.1}, 1}, RecognizedPoint{"tail", {0.2, 0.2}, 1},
                                         RecognizedPoint{"nose", {0.3, 0.3}, 1}}) {
        map.set(*Pose::Landmark::make(point, defaultTheme()));
    }
    ASSERT_TRUE(map.find(JointName::nose));
    EXPECT_EQ(map.find(JointName::nose)->location(), (Point{0.3, 0.3}));
    // Names outside the known set work as keys too: "tail" is found because it was set, "head" is
    // not.
    EXPECT_TRUE(map.contains(JointName("tail")));
    EXPECT_FALSE(map.contains(JointName::neck));
    EXPECT_FALSE(map.contains(JointName("head")));
}

}  // namespace
}  // namespace ovrix
