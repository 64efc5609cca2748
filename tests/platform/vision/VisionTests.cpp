/*
 * Tests the pose types and the request handler without a real detector: outcomes are queued on a
 * scripted one, and each detection takes the next in order. A request passes through the handler
 * to the detector and comes back with results, with none, or as a VisionError. The handler takes
 * its detector as an argument or falls back to the installed one, which is shared state, so the
 * test that installs one clears it again.
 */
#include <gtest/gtest.h>

#include <thread>
#include <unordered_set>

#include "platform/vision/ImageGeometry.hpp"
#include "platform/vision/ImageRequestHandler.hpp"
#include "platform/vision/VisionError.hpp"
#include "testing/doubles/ScriptedBodyPoseDetector.hpp"

namespace platform::vision {
namespace {

HumanBodyPoseObservation person(float confidence = 1) {
    return HumanBodyPoseObservation({{"nose", {0.5, 0.9}, confidence}, {"neck", {0.5, 0.8}, confidence}});
}

// Only a typed VisionError is caught; any other exception escapes and fails the test. The value
// returned when nothing is thrown merely satisfies the signature: the test has already failed by
// then, even where requestFailed was expected.
template <class F>
VisionError visionErrorOf(F&& f) {
    try {
        f();
    } catch (const TypedError<VisionError>& error) {
        return error.code();
    }
    ADD_FAILURE() << "no VisionError thrown";
    return VisionError::requestFailed;
}

TEST(JointName, KnowsTheNineteenJointsAndKeepsOthersAsText) {
    const auto& known = JointName::knownNames();
    // The set drops duplicates, so a name listed twice would leave fewer than 19.
    std::unordered_set<JointName> distinct(known.begin(), known.end());
    EXPECT_EQ(distinct.size(), 19u);
    for (int i = 0; i < JointName::knownCount; ++i) {
        EXPECT_EQ(known[static_cast<std::size_t>(i)].knownIndex(), i);
        // Built again from its text, a known name must equal the listed one.
        EXPECT_EQ(JointName(known[static_cast<std::size_t>(i)].rawValue()), known[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(JointName::leftWrist.rawValue(), "leftWrist");
    const JointName tail("tail");
    EXPECT_FALSE(tail.isKnown());
    EXPECT_EQ(tail.knownIndex(), -1);
    EXPECT_NE(tail, JointName::root);
    // Insertion succeeds only if the unknown name equals none of the 19.
    EXPECT_TRUE(distinct.insert(tail).second);
    // Matching is case-sensitive.
    EXPECT_FALSE(JointName("LeftWrist").isKnown());
}

TEST(HumanBodyPoseObservation, ReportsJointsItCannotGiveAsErrors) {
    // The neck is listed as available but has no point, so asking for it throws while the nose
    // still answers.
    const HumanBodyPoseObservation observation({JointName::nose, JointName::neck}, {{"nose", {0.5, 0.9}, 0.7f}});
    EXPECT_EQ(observation.availableJointNames().size(), 2u);
    EXPECT_EQ(observation.recognizedPoint(JointName::nose).confidence, 0.7f);
    EXPECT_EQ(visionErrorOf([&] { observation.recognizedPoint(JointName::neck); }), VisionError::jointNotRecognized);
    EXPECT_EQ(visionErrorOf([&] { observation.keypointsMultiArray(); }), VisionError::keypointsUnavailable);
    // Given points alone, the observation takes its joint names from them.
    EXPECT_EQ(person().availableJointNames().front(), JointName::nose);
}

TEST(KeypointsMultiArray, ShapeMustMatchTheValues) {
    const KeypointsMultiArray array({19, 3}, std::vector<float>(57, 0.5f));
    EXPECT_EQ(array.values().size(), 57u);
    EXPECT_EQ(visionErrorOf([] { KeypointsMultiArray({19, 3}, std::vector<float>(56)); }),
              VisionError::invalidKeypointsShape);
    // SIZE_MAX × 3 does not fit in size_t; it has to end as a shape error too.
    EXPECT_EQ(visionErrorOf([] { KeypointsMultiArray({SIZE_MAX, 3}, {}); }), VisionError::invalidKeypointsShape);
}

TEST(ImageGeometry, ScalesWithoutFlipping) {
    // 0.25 × 720 = 180 and 0.8 × 1280 = 1024; a flipped y would give 256.
    const Point p = imagePointForNormalizedPoint({0.25, 0.8}, 720, 1280);
    EXPECT_EQ(p.x, 180);
    EXPECT_EQ(p.y, 1024);
}

TEST(ImageRequestHandler, PerformsWithTheDetectorAndReportsFailures) {
    const Bitmap frame = Bitmap::filled(4, 4, Color::black());
    auto detector = std::make_shared<ScriptedBodyPoseDetector>();
    detector->pushResults(std::vector{person(), person()});
    // No results at all, which differs from an empty list.
    detector->pushResults(std::nullopt);
    detector->pushFailure("camera covered");

    DetectHumanBodyPoseRequest request;
    EXPECT_FALSE(request.results());
    ImageRequestHandler(frame, detector).perform({&request});
    ASSERT_TRUE(request.results());
    EXPECT_EQ(request.results()->size(), 2u);

    DetectHumanBodyPoseRequest none;
    ImageRequestHandler(frame, detector).perform({&none});
    EXPECT_FALSE(none.results());

    DetectHumanBodyPoseRequest failing;
    try {
        ImageRequestHandler(frame, detector).perform({&failing});
        ADD_FAILURE() << "no error";
    } catch (const TypedError<VisionError>& error) {
        EXPECT_EQ(error.code(), VisionError::requestFailed);
        EXPECT_NE(std::string(error.what()).find("camera covered"), std::string::npos);
    }
    // A failed request keeps its results unset.
    EXPECT_FALSE(failing.results());
    EXPECT_EQ(visionErrorOf([&] { ImageRequestHandler(frame, detector).perform({&failing}); }),
              VisionError::requestFailed);  // nothing scripted any more
    // The detector is handed the frame's own pixels, not a copy.
    EXPECT_TRUE(detector->images().front().sharesPixelsWith(frame));
}

TEST(ImageRequestHandler, UsesTheInstalledDetector) {
    const Bitmap frame = Bitmap::filled(2, 2, Color::white());
    // Clears whatever is installed, so a handler made without a detector has none to fall back on.
    BodyPoseDetector::install(nullptr);
    DetectHumanBodyPoseRequest request;
    EXPECT_EQ(visionErrorOf([&] { ImageRequestHandler(frame).perform({&request}); }), VisionError::detectorUnavailable);

    auto detector = std::make_shared<ScriptedBodyPoseDetector>();
    // An empty list is an answer: results are set, with nobody in them.
    detector->pushResults(std::vector<HumanBodyPoseObservation>{});
    BodyPoseDetector::install(detector);
    ImageRequestHandler(frame).perform({&request});
    EXPECT_TRUE(request.results() && request.results()->empty());
    BodyPoseDetector::install(nullptr);
}

TEST(ScriptedBodyPoseDetector, HoldsRequestsUntilReleased) {
    auto detector = std::make_shared<ScriptedBodyPoseDetector>();
    detector->pushResults(std::vector{person()});
    detector->pushResults(std::vector<HumanBodyPoseObservation>{});
    // Must come before the worker starts, or the first detection could finish before the count is
    // checked.
    detector->holdRequests();

    std::optional<std::size_t> first, second;
    std::thread worker([&] {
        first = detector->detectHumanBodyPoses(Bitmap::filled(1, 1, Color::black()))->size();
        second = detector->detectHumanBodyPoses(Bitmap::filled(1, 1, Color::black()))->size();
    });
    detector->waitForRequests(1);
    EXPECT_EQ(detector->completedCount(), 0u);
    detector->completeNext();
    // The worker asks a second time only after its first call returned, so by now exactly one is
    // complete.
    detector->waitForRequests(2);
    EXPECT_EQ(detector->completedCount(), 1u);
    // Lets the second request go; join would otherwise wait forever.
    detector->releaseAll();
    worker.join();
    // Read only after join, since the worker writes both without a lock.
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 0u);
}

}  // namespace
}  // namespace platform::vision
