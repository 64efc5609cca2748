/*
 * Renders poses into a 720 by 1280 bitmap and checks single pixels, so colours, band widths,
 * circle sizes and draw order are tested through what ends up on the canvas. One test checks the
 * table that turns detection feedback into a verdict per body part; the others feed such a map, a
 * hand-written one or an empty one to render. Points stay normalized with y up until pixelAt flips
 * them into rows counted from the top. Expected colours are those of the default theme that poseOf
 * applies.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PoseTestSupport.hpp"
#include "core/CameraKit/Posing/Detection/PoseOverlay.hpp"
#include "platform/graphics/Canvas.hpp"

namespace ovrix {
namespace {

using namespace testing;
using platform::Bitmap;
using platform::Pixel;
using F = DetectionFailure;
using FB = DetectionFeedback;
using G = JointsGroupName;

// The size matches the default that poseOf gives its poses, so normalized points, poses and bitmap
// agree on the scale.
constexpr int W = 720;
constexpr int H = 1280;
const Pixel green{52, 199, 89, 255};
const Pixel white{255, 255, 255, 255};
const Pixel transparent{0, 0, 0, 0};

// Draws as the camera session does: bottom-left, y-up pixel space, normalized points scaled by the size.
Bitmap render(const std::vector<Pose>& poses, const AcceptabilityMap& acceptability) {
    platform::Canvas canvas(W, H, 1);
    // Concatenating the inverse cancels the transform the canvas starts with. Without it the y-up
    // points would go through that starting transform too, and pixelAt would look in the wrong
    // rows.
    canvas.concatenate(*canvas.currentTransform().inverted());
    for (const auto& pose : poses) {
        pose.drawWireframeToContext(canvas, platform::AffineTransform::scale(W, H), acceptability);
    }
    return canvas.makeBitmap();
}

// The pixel under a normalized point (rows counted from the top).
Pixel pixelAt(const Bitmap& image, Point normalized) {
    // The casts truncate: {0.5, 0.25} gives column 360 and row 1280 - 320 = 960. A point with y 0
    // or x 1 lands one past the last row or column, so callers must stay inside the frame.
    return image.pixel(static_cast<int>(normalized.x * W), static_cast<int>(H - normalized.y * H));
}

Point midpoint(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Limbs spread wide so that no band crosses another band's centre.
Joints spreadJoints() {
    return {
        {JointName::nose, {0.5, 0.85}},          {JointName::neck, {0.5, 0.75}},
        {JointName::leftShoulder, {0.35, 0.7}},  {JointName::rightShoulder, {0.65, 0.7}},
        {JointName::leftElbow, {0.2, 0.6}},      {JointName::rightElbow, {0.8, 0.6}},
        {JointName::leftWrist, {0.1, 0.45}},     {JointName::rightWrist, {0.9, 0.45}},
        {JointName::root, {0.5, 0.45}},          {JointName::leftHip, {0.4, 0.45}},
        {JointName::rightHip, {0.6, 0.45}},      {JointName::leftKnee, {0.3, 0.25}},
        {JointName::rightKnee, {0.7, 0.25}},     {JointName::leftAnkle, {0.25, 0.05}},
        {JointName::rightAnkle, {0.75, 0.05}},
    };
}

TEST(PoseOverlay, VerdictsMarkTheBodyPartsOfTheirTable) {
    const std::vector<G> all{G::torso, G::rightArm, G::leftArm, G::rightLeg, G::leftLeg};
    struct Case {
        FB feedback;
        std::vector<G> unacceptable;
    };
    // Failures that name one arm mark the other one here: rightArmRaised expects leftArm. Keep
    // that crossing in mind when adding a case.
    std::vector<Case> cases{
        {FB::approved(), {}},
        {FB::emptyFrame(), all},
        {FB::incompleteData(), all},
        {FB::multiplePeople(), all},
        {FB::failed(F::notUpright), {G::torso}},
        {FB::failed(F::badLegPose), {G::rightLeg, G::leftLeg}},
        {FB::failed(F::badArmPose), {G::rightArm, G::leftArm}},
        {FB::failed(F::rightArmRaised), {G::leftArm}},
        {FB::failed(F::leftArmRaised), {G::rightArm}},
        {FB::failed(F::rightArmTooHigh), {G::leftArm}},
        {FB::failed(F::leftArmTooHigh), {G::rightArm}},
        {FB::failed(F::rightArmTooLow), {G::leftArm}},
        {FB::failed(F::leftArmTooLow), {G::rightArm}},
        {FB::failed(F::badArmAlignment), {G::rightArm, G::leftArm}},
    };
    // Relies on the numeric order of the enum: the failures with values 0 to 8 must mark all five
    // groups. Inserting or moving an enumerator in that range changes what this loop covers.
    for (int i = 0; i < 9; ++i) cases.push_back({FB::failed(static_cast<F>(i)), all});
    for (const auto& c : cases) {
        const auto map = mapPoseResultToAcceptability(c.feedback);
        EXPECT_EQ(map.size(), 5u);
        for (G group : all) {
            // The map stores true for acceptable, so a group is expected to be true exactly when
            // the search does not find it in the unacceptable list.
            const bool expected = std::find(c.unacceptable.begin(), c.unacceptable.end(), group) == c.unacceptable.end();
            EXPECT_EQ(map.at(group), expected) << c.feedback.description() << " group " << static_cast<int>(group);
        }
    }
}

TEST(PoseOverlay, SegmentsTakeTheColourOfTheirBodyPart) {
    const auto joints = spreadJoints();
    const auto pose = poseOf(joints);
    // testing::at needs a modifiable list because it appends a missing joint, so each call works
    // on its own copy and the captured joints stay as they were.
    auto location = [joints](const JointName& name) {
        Joints copy = joints;
        return testing::at(copy, name);
    };
    struct Case {
        FB feedback;
        std::vector<G> white;
    };
    const Case cases[] = {
        {FB::approved(), {}},
        {FB::failed(F::rightArmRaised), {G::leftArm}},
        {FB::failed(F::notUpright), {G::torso}},
        {FB::failed(F::tooFar), {G::torso, G::leftArm, G::rightArm, G::leftLeg, G::rightLeg}},
        {FB::multiplePeople(), {G::torso, G::leftArm, G::rightArm, G::leftLeg, G::rightLeg}},
    };
    for (const auto& c : cases) {
        const Bitmap image = render({pose}, mapPoseResultToAcceptability(c.feedback));
        // Midpoints lie clear of the joint circles, which would otherwise hide the band. The
        // midpoint of the two hips is the root at {0.5, 0.45}, which shows the band's colour
        // because the root gets no circle.
        for (const auto& pair : Pose::jointPairs) {
            const bool isWhite = std::find(c.white.begin(), c.white.end(), pair.group) != c.white.end();
            EXPECT_EQ(pixelAt(image, midpoint(location(pair.joint1), location(pair.joint2))), isWhite ? white : green)
                << c.feedback.description() << ": " << pair.joint1.rawValue() << "-" << pair.joint2.rawValue();
        }
        // Joint circles are white with a dark outline, on top of the segments.
        EXPECT_EQ(pixelAt(image, location(JointName::leftElbow)), white);
        EXPECT_EQ(pixelAt(image, location(JointName::neck)), white);
        // The head and root get no circle; the rest of the frame stays transparent.
        EXPECT_EQ(pixelAt(image, location(JointName::nose)), transparent);
        // This point lies between the spread legs, so it also shows that the bands do not fill the
        // area they enclose.
        EXPECT_EQ(pixelAt(image, {0.5, 0.2}), transparent);
        EXPECT_EQ(image.pixel(0, 0), transparent);
        EXPECT_EQ(image.pixel(W - 1, H - 1), transparent);
    }
    // A map without a torso entry draws the torso acceptable.
    const Bitmap noTorso = render({pose}, {{G::leftArm, false}});
    EXPECT_EQ(pixelAt(noTorso, midpoint(location(JointName::leftShoulder), location(JointName::neck))), green);
    EXPECT_EQ(pixelAt(noTorso, midpoint(location(JointName::leftShoulder), location(JointName::leftElbow))), white);
}

TEST(PoseOverlay, SizesShrinkWithTheArea) {
    // Hips on one horizontal line; the nose (never drawn) sets the height of the bounding box.
    struct Case {
        double noseY;   // area = 0.5 × (noseY − 0.5)
        int halfWidth;  // of the hip band, in pixels
        int radius;
    };
    // The areas are 0, 0.175 and 0.35. The default line width of 35 becomes 21, 28 and 35, so the
    // true half widths are 10.5, 14 and 17.5, of which the table keeps the whole pixels; the
    // default radius of 20 becomes 12, 16 and 20. A nose at 1.2 lies above the frame but still
    // counts towards the area.
    const Case cases[] = {{0.5, 10, 12}, {0.85, 14, 16}, {1.2, 17, 20}};  // scales 0.6, 0.8, 1
    for (const auto& c : cases) {
        const auto pose = poseOf({{JointName::leftHip, {0.25, 0.5}}, {JointName::rightHip, {0.75, 0.5}},
                                  {JointName::nose, {0.5, c.noseY}}});
        const Bitmap image = render({pose}, {});
        const int centreRow = H / 2;  // y 0.5, between rows 639 and 640
        const int bandColumn = W / 2;
        // With half width 10 the band spans 629.5 to 650.5, so rows 630 to 649 are fully covered
        // and must be pure green. Rows 629 and 650 are half covered and are left unchecked; the
        // next two checks start at 628 and 651.
        EXPECT_EQ(image.pixel(bandColumn, centreRow - c.halfWidth), green) << c.noseY;
        EXPECT_EQ(image.pixel(bandColumn, centreRow + c.halfWidth - 1), green) << c.noseY;
        EXPECT_EQ(image.pixel(bandColumn, centreRow - c.halfWidth - 2).alpha, 0) << c.noseY;
        EXPECT_EQ(image.pixel(bandColumn, centreRow + c.halfWidth + 1).alpha, 0) << c.noseY;
        // Left of the left hip there is no band, only the circle: white inside, outline at the radius.
        const int hipColumn = W / 4;
        // For radius 12 and hip column 180, column 170 is fill, 168 is outline and 166 is empty.
        // The outline is checked by a range, since antialiasing can mix its colour.
        EXPECT_EQ(image.pixel(hipColumn - c.radius + 2, centreRow), white) << c.noseY;
        EXPECT_GT(image.pixel(hipColumn - c.radius, centreRow).alpha, 0) << c.noseY;
        EXPECT_LT(image.pixel(hipColumn - c.radius, centreRow).red, 200) << c.noseY;
        EXPECT_EQ(image.pixel(hipColumn - c.radius - 2, centreRow), transparent) << c.noseY;
    }
}

TEST(PoseOverlay, NaNAreaDrawsAtTheSmallestScale) {
    // Far-apart head joints on the hips' line: an infinite width times a zero height.
    const auto pose = poseOf({{JointName::leftHip, {0.25, 0.5}}, {JointName::rightHip, {0.75, 0.5}},
                              {JointName::nose, {1e308, 0.5}}, {JointName::leftEye, {-1e308, 0.5}}});
    // The x extent of 2e308 overflows a double to infinity, and infinity times zero is NaN. If the
    // area were an ordinary number, the pixel checks below would say nothing about the NaN case.
    ASSERT_TRUE(std::isnan(pose.area()));
    const Bitmap image = render({pose}, {});
    // Same band as in the zero-area case: scale 0.6 makes it 21 pixels wide, so row 630 is covered
    // and row 628 is empty.
    EXPECT_EQ(image.pixel(W / 2, H / 2 - 10), green);
    EXPECT_EQ(image.pixel(W / 2, H / 2 - 12).alpha, 0);
}

TEST(PoseOverlay, LandmarksSitAtTheirPixels) {
    const auto pose = poseOf({{JointName::leftWrist, {0.5, 0.25}}, {JointName::root, {0.2, 0.8}}});
    const Bitmap image = render({pose}, {});
    // The wrist at {0.5, 0.25} centres on the corner shared by these two pixels. A vertical flip
    // would put it near row 320 instead.
    EXPECT_EQ(image.pixel(360, 960), white);
    EXPECT_EQ(image.pixel(359, 959), white);
    // Thirty rows away is beyond the full radius of 20, so this pixel is empty at whatever scale
    // up to 1 the area gives.
    EXPECT_EQ(image.pixel(360, 960 - 30), transparent);
    EXPECT_EQ(pixelAt(image, {0.2, 0.8}), transparent);  // root gets no circle
    // Later poses are drawn over earlier ones.
    const auto a = poseOf({{JointName::leftHip, {0.25, 0.5}}, {JointName::rightHip, {0.75, 0.5}}});
    const Bitmap both = render({a, a}, {{G::torso, false}});
    EXPECT_EQ(both.pixel(W / 2, H / 2), white);
}

}  // namespace
}  // namespace ovrix
