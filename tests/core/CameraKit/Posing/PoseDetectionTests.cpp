#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "PoseTestSupport.hpp"
#include "core/CameraKit/Camera/CameraSession.hpp"
#include "core/CameraKit/Posing/Approval/DetectionFeedbackGenerator.hpp"
#include "testing/doubles/ScriptedBodyPoseDetector.hpp"

namespace ovrix {
namespace {

using namespace testing;
using platform::Bitmap;
using platform::vision::BodyPoseDetector;
using platform::vision::ScriptedBodyPoseDetector;
using FB = DetectionFeedback;
using Results = ScriptedBodyPoseDetector::Results;

constexpr int W = 180;
constexpr int H = 320;

// Every value a publisher delivers after subscribing (the current value at subscription left out).
template <class T>
struct Recorder {
    std::vector<T> values;
    bool receivedCurrent = false;
    platform::AnyCancellable subscription;
    explicit Recorder(const platform::AnyPublisher<T>& publisher) {
        subscription = publisher.sink([this](const T& value) {
            if (!receivedCurrent) {
                receivedCurrent = true;
                return;
            }
            values.push_back(value);
        });
    }
};

bool isTransparent(const Bitmap& image) {
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if (image.pixel(x, y).alpha != 0) return false;
        }
    }
    return true;
}

class PoseDetection : public ::testing::Test {
protected:
    void SetUp() override {
        detector = std::make_shared<ScriptedBodyPoseDetector>();
        // Requests never complete while a frame is being processed, only when a test lets them.
        detector->holdRequests();
        BodyPoseDetector::install(detector);
        session = std::make_shared<CameraSession>(defaultTheme());
    }
    void TearDown() override {
        detector->releaseAll();
        session->visionQueue().sync([] {});
        BodyPoseDetector::install(nullptr);
    }

    // Lets the (successful) request in the detector finish and waits until the session has stored it.
    // A queue barrier would not do: a frame waiting behind the request may be queued ahead of it.
    void completeRequest() {
        const auto before = session->humanBodyPoseRequest();
        detector->completeNext();
        while (session->humanBodyPoseRequest() == before) std::this_thread::yield();
    }

    // Runs every queued request of the session to the end.
    void settle(const std::shared_ptr<CameraSession>& of = nullptr) {
        const auto& target = of ? of : session;
        detector->releaseAll();
        target->visionQueue().sync([] {});
        target->visionQueue().sync([] {});
        detector->holdRequests();
    }

    Bitmap frame() const { return Bitmap::filled(W, H, platform::Color::black()); }

    static Results person() { return std::vector{observationOf(stanceJoints())}; }
    static Results nobody() { return std::vector<platform::vision::HumanBodyPoseObservation>{}; }
    static Results twoPeople() { return std::vector{observationOf(stanceJoints()), observationOf(framedJoints())}; }

    std::shared_ptr<ScriptedBodyPoseDetector> detector;
    std::shared_ptr<CameraSession> session;
};

TEST_F(PoseDetection, StartsIdleWithNothingDetected) {
    EXPECT_EQ(session->visionDetection, VisionDetectionState::idle);
    EXPECT_FALSE(session->poses.get());
    EXPECT_FALSE(session->positionFeedback.get());
    EXPECT_FALSE(session->poseFeedback.get());
    EXPECT_FALSE(session->processedFrame.get());
    EXPECT_EQ(session->humanBodyPoseRequest(), nullptr);
    EXPECT_EQ(session->visionQueue().label(), "Vision Queue");
    EXPECT_EQ(session->poseTheme().lineWidth, 35);
}

TEST_F(PoseDetection, PosesComeFromTheLatestCompletedRequest) {
    detector->pushResults(person());
    detector->pushResults(twoPeople());
    Recorder<std::optional<std::vector<Pose>>> published(session->pub_poses());

    const Bitmap first = frame();
    session->detectPoses(first);
    EXPECT_FALSE(session->poses.get());  // no request has completed yet
    detector->waitForRequests(1);
    EXPECT_TRUE(detector->images().at(0).sharesPixelsWith(first));
    completeRequest();
    ASSERT_NE(session->humanBodyPoseRequest(), nullptr);

    session->detectPoses(frame());  // queues the second request, publishes the first one's poses
    ASSERT_TRUE(session->poses.get());
    EXPECT_EQ(session->poses.get()->size(), 1u);
    EXPECT_EQ(session->poses.get()->front().size(), (platform::Size{W, H}));

    completeRequest();
    session->detectPoses(frame());
    EXPECT_EQ(session->poses.get()->size(), 2u);
    ASSERT_EQ(published.values.size(), 3u);  // every frame, absent included
    EXPECT_FALSE(published.values[0]);
}

TEST_F(PoseDetection, AtMostOneRequestRunsAndTheNewestFrameWaits) {
    for (int i = 0; i < 3; ++i) detector->pushResults(nobody());
    std::vector<Bitmap> frames;
    for (int i = 0; i < 5; ++i) {
        frames.push_back(frame());
        session->detectPoses(frames.back());
    }
    detector->waitForRequests(1);
    completeRequest();           // the first frame's request; the newest waiting frame follows
    detector->waitForRequests(2);
    completeRequest();
    settle();
    const auto analysed = detector->images();
    ASSERT_EQ(analysed.size(), 2u);
    EXPECT_TRUE(analysed[0].sharesPixelsWith(frames[0]));
    EXPECT_TRUE(analysed[1].sharesPixelsWith(frames[4]));
    // Nobody in frame is an empty list, not an absent one.
    session->detectPoses(frame());
    ASSERT_TRUE(session->poses.get());
    EXPECT_TRUE(session->poses.get()->empty());
}

TEST_F(PoseDetection, AFailedRequestKeepsThePreviousResults) {
    detector->pushResults(person());
    detector->pushFailure("lens covered");
    session->detectPoses(frame());
    settle();
    ::testing::internal::CaptureStderr();
    session->detectPoses(frame());  // publishes the person, queues the failing request
    settle();
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(diagnostics.find("Human Pose Request failed: "), std::string::npos) << diagnostics;
    EXPECT_NE(diagnostics.find("lens covered"), std::string::npos) << diagnostics;

    ::testing::internal::CaptureStderr();
    session->detectPoses(frame());
    settle();
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(session->poses.get());
    EXPECT_EQ(session->poses.get()->size(), 1u);
}

// The camera switched off ends the analysis with the capture: the frame waiting is dropped and later
// frames are not taken, so that none of them is analysed once it is switched on again; and the request
// under way says nothing when it fails, even after the detector has gone (the simulated phone's,
// taken away as the program ends). Switched on again, frames are analysed as before.
TEST_F(PoseDetection, ASwitchedOffCameraAnalysesNothingMoreAndSaysNothing) {
    detector->pushResults(person());
    session->detectPoses(frame());  // under way, held in the detector
    session->detectPoses(frame());  // waiting
    detector->waitForRequests(1);
    session->setIsEnabled(false);
    session->detectPoses(frame());
    // On again before the request under way ends: what came before is not taken up.
    session->setIsEnabled(true);
    settle();
    EXPECT_EQ(detector->images().size(), 1u) << "a frame of the switched-off camera was analysed";

    detector->pushFailure("lens covered");
    session->detectPoses(frame());
    detector->waitForRequests(2);
    ::testing::internal::CaptureStderr();
    session->setIsEnabled(false);
    BodyPoseDetector::install(nullptr);
    settle();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    BodyPoseDetector::install(detector);
    session->setIsEnabled(true);
    detector->pushResults(person());
    session->detectPoses(frame());
    settle();
    EXPECT_EQ(detector->images().size(), 3u);
    session->detectPoses(frame());
    ASSERT_TRUE(session->poses.get());
    EXPECT_EQ(session->poses.get()->size(), 1u);
}

TEST_F(PoseDetection, IdleClearsBothFeedbacksEveryFrame) {
    detector->pushResults(person());
    session->detectPoses(frame());
    settle();
    Recorder<std::optional<FB>> position(session->pub_positionFeedback());
    Recorder<std::optional<FB>> pose(session->pub_poseFeedback());
    for (int i = 0; i < 2; ++i) {
        detector->pushResults(person());
        const auto result = session->detectPoses(frame());
        settle();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->pixelWidth(), W);
        EXPECT_EQ(result->pixelHeight(), H);
        EXPECT_TRUE(isTransparent(*result));
    }
    EXPECT_EQ(position.values, (std::vector<std::optional<FB>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(pose.values, (std::vector<std::optional<FB>>{std::nullopt, std::nullopt}));
}

TEST_F(PoseDetection, PositionModePublishesTheFramingVerdictOnChange) {
    session->visionDetection = VisionDetectionState::position;
    Recorder<std::optional<FB>> position(session->pub_positionFeedback());
    Recorder<std::optional<FB>> pose(session->pub_poseFeedback());

    detector->pushResults(nobody());
    const auto first = session->detectPoses(frame());  // nothing completed: nothing judged
    settle();
    EXPECT_TRUE(position.values.empty());
    ASSERT_TRUE(first);
    EXPECT_TRUE(isTransparent(*first));

    detector->pushResults(twoPeople());
    session->detectPoses(frame());  // nobody
    settle();
    detector->pushResults(twoPeople());
    session->detectPoses(frame());  // two people
    settle();
    detector->pushResults(nobody());
    const auto last = session->detectPoses(frame());  // two people again: no new value
    settle();
    EXPECT_EQ(position.values, (std::vector<std::optional<FB>>{FB::emptyFrame(), FB::multiplePeople()}));
    EXPECT_TRUE(pose.values.empty());
    EXPECT_TRUE(isTransparent(*last));
}

TEST_F(PoseDetection, PoseModeJudgesEvenWithoutPosesAndDrawsTheSkeleton) {
    session->visionDetection = VisionDetectionState::position;
    detector->pushResults(nobody());
    session->detectPoses(frame());
    settle();
    session->detectPoses(frame());
    settle();
    ASSERT_EQ(session->positionFeedback.get(), FB::emptyFrame());

    // A fresh session in posing mode: absent poses are judged as an empty frame.
    auto posing = std::make_shared<CameraSession>(defaultTheme());
    posing->visionDetection = VisionDetectionState::pose;
    Recorder<std::optional<FB>> feedback(posing->pub_poseFeedback());
    detector->pushResults(person());
    const auto before = posing->detectPoses(frame());
    settle(posing);
    ASSERT_TRUE(before);
    EXPECT_TRUE(isTransparent(*before));
    EXPECT_EQ(feedback.values, (std::vector<std::optional<FB>>{FB::emptyFrame()}));

    detector->pushResults(person());
    const auto overlay = posing->detectPoses(frame());
    settle(posing);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->pixelWidth(), W);
    EXPECT_FALSE(isTransparent(*overlay));
    const auto verdict = DetectionFeedbackGenerator::generateFeedback(posing->poses.get(), true, true);
    EXPECT_EQ(feedback.values.back(), verdict);
    const auto count = feedback.values.size();
    detector->pushResults(person());
    posing->detectPoses(frame());  // same verdict: not published again
    settle(posing);
    EXPECT_EQ(feedback.values.size(), count);

    // Switching from positioning to posing leaves the positioning verdict in place.
    session->visionDetection = VisionDetectionState::pose;
    detector->pushResults(nobody());
    session->detectPoses(frame());
    settle();
    EXPECT_EQ(session->positionFeedback.get(), FB::emptyFrame());
    EXPECT_EQ(session->poseFeedback.get(), FB::emptyFrame());
}

// Overlays are drawn into memory kept from frame to frame: one still held keeps its pixels while later
// ones are drawn, and each comes out as on new memory (the same poses give the same pixels, none a clear one).
TEST_F(PoseDetection, AHeldOverlayKeepsItsPixelsAndEveryOverlayIsAsIfDrawnAfresh) {
    auto bytesOf = [](const Bitmap& b) {
        return std::vector<std::uint8_t>(b.data(), b.data() + b.bytesPerRow() * static_cast<std::size_t>(b.pixelHeight()));
    };
    session->visionDetection = VisionDetectionState::pose;
    // Each overlay shows the poses of the request before it.
    auto overlayThenDetect = [&](Results next) {
        detector->pushResults(std::move(next));
        const auto overlay = session->detectPoses(frame());
        settle();
        return overlay;
    };
    overlayThenDetect(person());
    const auto held = overlayThenDetect(twoPeople());  // one person
    ASSERT_TRUE(held);
    const auto heldBytes = bytesOf(*held);
    // Let go of as soon as looked at, so that the next ones are drawn over their memory.
    const std::uint8_t* used = nullptr;
    {
        const auto two = overlayThenDetect(nobody());
        ASSERT_TRUE(two);
        EXPECT_NE(bytesOf(*two), heldBytes);
        used = two->data();
    }
    {
        const auto none = overlayThenDetect(person());  // over the two people
        ASSERT_TRUE(none);
        EXPECT_EQ(none->data(), used);
        EXPECT_TRUE(isTransparent(*none));
    }
    const auto again = overlayThenDetect(person());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data(), used);
    EXPECT_TRUE(bytesOf(*again) == heldBytes);
    EXPECT_TRUE(bytesOf(*held) == heldBytes);
}

TEST_F(PoseDetection, TheRequestSlotCanBeReplacedFromAnyThread) {
    auto request = std::make_shared<platform::vision::DetectHumanBodyPoseRequest>();
    std::thread writer([&] { session->setHumanBodyPoseRequest(request); });
    writer.join();
    EXPECT_EQ(session->humanBodyPoseRequest(), request);
    detector->pushResults(nobody());
    session->detectPoses(frame());  // a request without results gives absent poses
    EXPECT_FALSE(session->poses.get());
}

}  // namespace
}  // namespace ovrix
