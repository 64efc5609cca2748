#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/sim/SceneBodyPoseDetector.hpp"
#include "platform/sim/SceneRenderer.hpp"

using namespace platform::sim;

namespace {

// Confidence of each reported joint by name; joints outside the picture are missing.
std::map<std::string, platform::vision::RecognizedPoint> seen(const PersonState& person, bool mirrored = true) {
    SceneState state;
    state.people.push_back(person);
    const PinholeCamera camera({}, 1.0, {0, -1, 0}, mirrored);
    const auto observations = SceneBodyPoseDetector::observe(state, camera);
    std::map<std::string, platform::vision::RecognizedPoint> out;
    if (observations.empty()) return out;
    for (const auto& name : observations.front().availableJointNames()) {
        try {
            out[name.rawValue()] = observations.front().recognizedPoint(name);
        } catch (const std::exception&) {
            // outside the picture
        }
    }
    return out;
}

}  // namespace

TEST(SceneBodyPoseDetector, HidesTheFaceOfSomeoneTurnedAwayAndTheFarEarInProfile) {
    constexpr float visible = SceneBodyPoseDetector::visibleConfidence;
    constexpr float hidden = SceneBodyPoseDetector::hiddenConfidence;
    PersonState away;
    away.turn = 180;
    PersonState profile;
    profile.turn = 90;  // the person's left side faces the camera
    struct Case {
        PersonState person;
        const char* joint;
        float confidence;
    };
    const Case cases[] = {
        {{}, "nose", visible}, {{}, "leftEye", visible}, {{}, "rightEar", visible},
        {away, "nose", hidden}, {away, "leftEye", hidden}, {away, "rightEye", hidden},
        {away, "leftEar", visible}, {away, "rightEar", visible}, {away, "root", visible},
        // Mirrored picture: the person's own left ear is reported as "rightEar".
        {profile, "rightEar", visible}, {profile, "leftEar", hidden},
    };
    for (const auto& c : cases) {
        const auto joints = seen(c.person);
        ASSERT_TRUE(joints.count(c.joint)) << c.joint;
        EXPECT_EQ(joints.at(c.joint).confidence, c.confidence) << c.joint << " turn " << c.person.turn;
    }
}

TEST(SceneBodyPoseDetector, NamesSidesByHowTheyLookAndLeavesOutJointsOutsideThePicture) {
    PersonState person;
    person.armSpread = 30;
    const auto mirrored = seen(person, true);
    const auto plain = seen(person, false);
    // The same side of the picture carries the same name, mirrored or not: a mirror image of a left
    // hand looks like a right hand.
    EXPECT_NEAR(mirrored.at("leftWrist").location.x, plain.at("leftWrist").location.x, 1e-9);
    EXPECT_GT(plain.at("leftWrist").location.x, 0.5);

    PersonState close;
    close.distance = 1.0;
    const auto joints = seen(close);
    EXPECT_FALSE(joints.count("leftAnkle"));
    EXPECT_TRUE(joints.count("neck"));

    PersonState gone;
    gone.lateralOffset = 5;
    EXPECT_TRUE(seen(gone).empty());
}

TEST(SceneBodyPoseDetector, ReportsEveryoneInThePictureAndKnowsPicturesByTheirPixels) {
    auto scene = std::make_shared<Scene>();
    PersonState near, far;
    near.lateralOffset = -0.4;
    far.lateralOffset = 0.5;
    far.distance = 3.5;
    scene->people = {ScenePerson::standing(near), ScenePerson::standing(far)};
    const auto timeline = std::make_shared<SceneTimeline>(scene);
    SceneBodyPoseDetector detector(timeline, [] { return 0.0; });
    const auto state = scene->stateAt(0);
    const PinholeCamera camera({}, 1.0, {0, -1, 0}, true);
    const auto picture = SceneRenderer::renderPicture(*scene, state, camera);

    // A registered picture gets the state it was rendered from, even after the scene changed.
    SceneState moved = state;
    moved.people.pop_back();
    detector.registerPicture(picture, moved, camera);
    EXPECT_EQ(detector.detectHumanBodyPoses(picture)->size(), 1u);
    // Another picture is read as the scene now.
    EXPECT_EQ(detector.detectHumanBodyPoses(platform::Bitmap::filled(720, 1280, platform::Color::white()))->size(), 2u);

    EXPECT_TRUE(detector.detectHumanBodyPoses(platform::Bitmap())->empty());
    // The person at the keyboard moves the first person out of the picture.
    timeline->steer({.lateralOffset = 6});
    EXPECT_EQ(detector.detectHumanBodyPoses(platform::Bitmap::filled(720, 1280, platform::Color::white()))->size(), 1u);
    scene->people.clear();
    EXPECT_TRUE(detector.detectHumanBodyPoses(platform::Bitmap::filled(720, 1280, platform::Color::white()))->empty());
}
