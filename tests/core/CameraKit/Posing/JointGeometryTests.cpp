/*
 * Pins the sign, folding and boundary behaviour of the helpers that measure angles and offsets
 * between joints. Angles are signed degrees, and the acute form folds them into -90 to 90. The
 * offset tests use coordinates such as 0.375 and 0.125, which doubles hold exactly, so equality
 * and strict bounds can be tested without a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PoseTestSupport.hpp"
#include "core/CameraKit/Posing/Approval/JointGeometry.hpp"

namespace ovrix {
namespace {

using namespace testing;

TEST(JointGeometry, MakeAcuteAngleFoldsOntoPlusMinus90) {
    // Folding keeps the sign: 135 becomes 180 - 135 = 45, not -45, and -135 becomes -45.
    const std::pair<double, double> cases[] = {{90, 90}, {135, 45}, {180, 0}, {-90, -90}, {-135, -45},
                                               {-180, 0}, {30, 30}, {-30, -30}};
    for (const auto& [input, expected] : cases) EXPECT_EQ(makeAcuteAngle(input), expected) << input;
}

TEST(JointGeometry, AnglesAreSignedCounterClockwise) {
    // From the vertical to {1, -1} is 135 degrees clockwise, hence -135, which folds to -45.
    // Swapping the arguments flips the sign.
    EXPECT_DOUBLE_EQ(calculateAngle(verticalVector, {1, -1}), -135);
    EXPECT_DOUBLE_EQ(calculateAcuteAngle(verticalVector, {1, -1}), -45);
    EXPECT_DOUBLE_EQ(calculateAcuteAngle({1, -1}, verticalVector), 45);
    EXPECT_EQ(calculateAcuteAngle(verticalVector, {0, -1}), 0);
    EXPECT_DOUBLE_EQ(calculateAcuteAngle(verticalVector, horizontalVector), -90);
    EXPECT_EQ(radiansToDegrees(std::numbers::pi), std::numbers::pi * (180.0 / std::numbers::pi));
}

TEST(JointGeometry, AZeroVectorMakesNoAngle) {
    // Signed zeros would otherwise make atan2 give 180.
    for (JointVector other : {JointVector{-1, -1}, JointVector{-1, 0}, JointVector{0, 1}, JointVector{0, 0}}) {
        EXPECT_EQ(calculateAngle({0, 0}, other), 0);
        EXPECT_EQ(calculateAngle(other, {-0.0, -0.0}), 0);
    }
    // Two joints at the same place give a zero vector, which is how a pose can reach this case.
    const auto pose = poseOf({{JointName::neck, {0.5, 0.5}}, {JointName::root, {0.5, 0.5}}});
    EXPECT_EQ(calculateAngle(getVector(pose.landmarks()[0], pose.landmarks()[1]), {-1, -1}), 0);
}

TEST(JointGeometry, HorizontalOffsetsFromAReferenceLine) {
    const auto pose = poseOf({{JointName::leftHip, {0.375, 0.5}}, {JointName::rightHip, {0.625, 0.5}},
                              {JointName::root, {0.5, 0.75}}, {JointName::neck, {0.75, 0.5}}});
    const auto& left = pose.landmarks()[0];
    const auto& right = pose.landmarks()[1];
    // 0.375 and 0.625 lie on opposite sides of 0.5 but give the same offset, because it is a
    // distance without a sign.
    EXPECT_EQ(jointCenterOffsetX(left, 0.5), jointCenterOffsetX(right, 0.5));
    EXPECT_EQ(getVector(left, right).x, 0.25);
    EXPECT_EQ(getVector(left, right).y, 0);
    // Distances 0.125 and 0.25 differ by exactly 0.125: strictly less is required.
    EXPECT_FALSE(testJointHorizontalOffset(left, pose.landmarks()[3], 0.5, 0.125));
    // The next double above 0.125 is already enough to pass.
    EXPECT_TRUE(testJointHorizontalOffset(left, pose.landmarks()[3], 0.5, std::nextafter(0.125, 1.0)));
    EXPECT_EQ(jointYDifference(pose.landmarks()[2], left), 0.25);
}

}  // namespace
}  // namespace ovrix
