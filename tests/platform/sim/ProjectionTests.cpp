/*
 * Checks a simulated camera and body against positions worked out by hand. A person's state
 * becomes a skeleton of joints in metres, and the camera projects each joint to a pixel, a depth
 * and whether it is in frame. The expected values rest on a 720 × 1280 picture centred at (360,
 * 640), with y growing downwards and a focal length of 1100 pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sim/PinholeCamera.hpp"
#include "platform/sim/Scene.hpp"
#include "platform/sim/Skeleton.hpp"

using namespace platform::sim;

namespace {

// One metre up with gravity straight down, so a point at height 1 lands on the middle row, 640.
PinholeCamera levelCamera(bool mirrored = false) { return PinholeCamera({}, 1.0, {0, -1, 0}, mirrored); }

platform::Point pixelOf(const PinholeCamera& camera, const Skeleton& skeleton, SkeletonJoint joint) {
    return camera.project(skeleton.position(joint)).pixel;
}

}  // namespace

TEST(PinholeCamera, ProjectsWithTheIntrinsicsAndMirrorsLeftRight) {
    const Vector3 point{0.5, 1.0, 2.5};  // half a metre to the right, at the camera's height
    const auto plain = levelCamera(false).project(point);
    EXPECT_TRUE(plain.inFrame);
    // 1100 × 0.5 / 2.5 is 220, so x is 580; the mirrored camera puts the same point at 720 − 580 =
    // 140.
    EXPECT_NEAR(plain.pixel.x, 360 + 1100 * 0.5 / 2.5, 1e-9);
    EXPECT_NEAR(plain.pixel.y, 640, 1e-9);
    EXPECT_NEAR(plain.depth, 2.5, 1e-12);
    EXPECT_NEAR(levelCamera(true).project(point).pixel.x, 720 - plain.pixel.x, 1e-9);

    // Dividing by the depth alone would put this point at the picture's centre, so the sign of the
    // depth has to be checked too.
    EXPECT_FALSE(levelCamera().project({0, 1, -1}).inFrame);   // behind the camera
    EXPECT_FALSE(levelCamera().project({3, 1, 2.5}).inFrame);  // far to the side
}

TEST(PinholeCamera, APersonCentredAtTwoAndAHalfMetresFillsTheFrameAsExpected) {
    const Skeleton person(PersonState{});
    const auto camera = levelCamera(true);
    const auto ankle = pixelOf(camera, person, SkeletonJoint::leftAnkle);
    const auto eye = pixelOf(camera, person, SkeletonJoint::leftEye);
    const auto root = pixelOf(camera, person, SkeletonJoint::root);
    // Normalized heights from the bottom, as the framing rules read them.
    auto fromBottom = [](platform::Point p) { return 1 - p.y / 1280; };
    EXPECT_NEAR(root.x, 360, 1e-9);
    // An ankle 0.92 m below the camera falls 404.8 pixels under the centre, at row 1044.8, which
    // is about 0.18 from the bottom.
    EXPECT_NEAR(fromBottom(ankle), 1 - (640 + 1100 * 0.92 / 2.5) / 1280, 0.01);
    EXPECT_GT(fromBottom(ankle), 0.1);
    EXPECT_LT(fromBottom(ankle), 0.22);
    EXPECT_GT(fromBottom(eye), 0.68);
    EXPECT_LT(fromBottom(eye), 0.87);
    EXPECT_GT(fromBottom(root), 0.38);
    EXPECT_LT(fromBottom(root), 0.65);
    // The cast relies on the joints being numbered from 0 without gaps.
    for (int j = 0; j < skeletonJointCount; ++j) {
        EXPECT_TRUE(camera.project(person.position(static_cast<SkeletonJoint>(j))).inFrame) << j;
    }
}

TEST(PinholeCamera, TurningHalfAroundSwapsLeftAndRightInThePicture) {
    PersonState facing;
    facing.armSpread = 30;
    PersonState away = facing;
    away.turn = 180;
    const Skeleton front(facing), back(away);
    const auto camera = levelCamera(true);
    const std::pair<SkeletonJoint, SkeletonJoint> pairs[] = {
        {SkeletonJoint::leftShoulder, SkeletonJoint::rightShoulder},
        {SkeletonJoint::leftWrist, SkeletonJoint::rightWrist},
        {SkeletonJoint::leftHip, SkeletonJoint::rightHip},
        {SkeletonJoint::leftAnkle, SkeletonJoint::rightAnkle},
    };
    for (const auto& [left, right] : pairs) {
        // A half turn puts each left joint where its right twin stood. A match this close needs
        // the pair to be symmetric about the turning axis and to keep its depth.
        EXPECT_NEAR(pixelOf(camera, front, left).x, pixelOf(camera, back, right).x, 1e-6) << jointRawName(left);
        EXPECT_NEAR(pixelOf(camera, front, left).y, pixelOf(camera, back, right).y, 1e-6) << jointRawName(left);
    }
    // In the mirrored picture of a person facing the camera, their left hand is on the picture's left.
    EXPECT_LT(pixelOf(camera, front, SkeletonJoint::leftWrist).x, 360);
    EXPECT_GT(pixelOf(camera, back, SkeletonJoint::leftWrist).x, 360);
}

TEST(PinholeCamera, APhoneTiltedBackLooksUpSoThePersonSinksInThePicture) {
    const Skeleton person(PersonState{});
    const auto level = levelCamera();
    const PinholeCamera tilted({}, 1.0, gravityForTilt(10), false);
    const double levelY = pixelOf(level, person, SkeletonJoint::root).y;
    const double tiltedY = pixelOf(tilted, person, SkeletonJoint::root).y;
    // A point straight ahead would sink by 1100 × tan 10°, about 194 pixels; the bound of 100
    // leaves room for the root's own height.
    EXPECT_GT(tiltedY, levelY + 100);
    // The ray through the principal point points 10 degrees above the horizon.
    const auto ray = tilted.rayDirection({360, 640});
    // The y part equals the sine of the angle only because the ray has length 1.
    EXPECT_NEAR(ray.y, std::sin(10 * M_PI / 180), 1e-9);
}

TEST(Skeleton, FacingTellsWhichSideOfTheBodyFacesTheCamera) {
    PersonState profile;
    profile.turn = 90;
    const Skeleton person(profile);
    const Vector3 camera{0, 1, 0};
    EXPECT_NEAR(Skeleton(PersonState{}).facing(SkeletonJoint::nose, camera), 1, 0.05);
    EXPECT_LT(std::abs(person.facing(SkeletonJoint::nose, camera)), 0.1);
    // Turned a quarter: one ear faces the camera, the other away.
    EXPECT_GT(person.facing(SkeletonJoint::leftEar, camera) * person.facing(SkeletonJoint::rightEar, camera), -1.01);
    // A product below −0.9 needs opposite signs and, with values between −1 and 1, both ears
    // turned almost fully towards or away from the camera.
    EXPECT_LT(person.facing(SkeletonJoint::leftEar, camera) * person.facing(SkeletonJoint::rightEar, camera), -0.9);
}
