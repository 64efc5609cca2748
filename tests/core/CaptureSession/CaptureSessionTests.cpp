#include <gtest/gtest.h>

#include <thread>

#include "core/CameraKit/Camera/CameraSession.hpp"
#include "core/CameraKit/FileManagement/RecordingClaim.hpp"
#include "core/CaptureSession/CaptureError.hpp"
#include "core/CaptureSession/CaptureSession.hpp"
#include "core/CaptureSession/OvrixCaptureSession.hpp"
#include "platform/av/CaptureDevice.hpp"
#include "platform/device/IdleTimer.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "testing/doubles/RecordingAnalyticsClient.hpp"
#include "testing/doubles/ScriptedFrameSource.hpp"
#include "tests/core/CameraKit/FileManagement/RecordingTestSupport.hpp"
#include "tests/support/memory/NthAllocationFails.hpp"

using namespace ovrix;
using S = CaptureSessionState;
using platform::analytics::Properties;

namespace {

// A session on a machine without a camera: nothing is captured, every value can be watched.
class CaptureSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::av::CaptureDevice::setAvailableDevices({});
        platform::analytics::AnalyticsClient::install(analytics);
        platform::device::IdleTimer::install(idleTimer);
        session = CaptureSession::make(CaptureSessionConfiguration());
    }
    void TearDown() override {
        session.reset();
        platform::analytics::AnalyticsClient::install(nullptr);
        platform::device::IdleTimer::install(nullptr);
    }
    std::vector<std::string> statuses() const {
        std::vector<std::string> out;
        for (const auto& event : analytics->events()) out.push_back(event.eventType + " " + event.properties->at("status"));
        return out;
    }

    platform::ManualClock clock;
    std::shared_ptr<platform::analytics::RecordingAnalyticsClient> analytics =
        std::make_shared<platform::analytics::RecordingAnalyticsClient>();
    std::shared_ptr<platform::device::RecordingIdleTimer> idleTimer =
        std::make_shared<platform::device::RecordingIdleTimer>();
    std::shared_ptr<CaptureSession> session;
};

// The same with a front depth camera, so that a start gets through to leveling. No motion sensor: a
// leveling step that starts finishes at once, and `levelStarts` counts the starts.
class SupportedCaptureSessionTest : public CaptureSessionTest {
protected:
    void SetUp() override {
        CaptureSessionTest::SetUp();
        platform::av::CaptureDevice::setAvailableDevices({std::make_shared<platform::av::CaptureDevice>(
            platform::av::CaptureDeviceDescription::frontDepthCamera(std::make_shared<platform::av::ScriptedFrameSource>()))});
        levels = session->pub_levelState().sink([this](OvrixState s) { levelStarts += s == OvrixState::running; });
    }
    void TearDown() override {
        levels.cancel();
        CaptureSessionTest::TearDown();
        platform::av::CaptureDevice::setAvailableDevices({});
    }
    // Serves the main queue until the start has posted its last block, which is left to run.
    platform::Task<void> startUpToItsLastStep() {
        const std::size_t before = idleTimer->calls().size();
        auto task = session->start();
        platform::RunLoop::main().runUntil([&] { return idleTimer->calls().size() > before; });
        while (!task.isDone()) std::this_thread::yield();
        return task;
    }
    int levelStarts = 0;
    platform::AnyCancellable levels;
};

template <class E>
bool throwsCase(const std::function<void()>& call, E expected) {
    try {
        call();
    } catch (const platform::TypedError<E>& error) {
        return error.code() == expected;
    }
    return false;
}

}  // namespace

TEST_F(CaptureSessionTest, ANewSessionHoldsTheInitialValuesUntilTheForwardersDeliver) {
    EXPECT_EQ(session->state.get(), S::idle);
    EXPECT_EQ(session->states.get(), captureSessionInitialList());
    EXPECT_EQ(session->permissions.get(), CameraPermissionStatus::notDetermined);
    for (auto* value : {&session->levelState, &session->positioningState, &session->posingState, &session->recordingState}) {
        EXPECT_EQ(value->get(), OvrixState::idle);
    }
    EXPECT_EQ(session->levelResult.get(), MotionDetector::Level::level);
    EXPECT_EQ(session->verticalRotation.get(), 0.0);
    EXPECT_EQ(session->recordingCountDown.get(), 0);
    EXPECT_FALSE(session->cameraBuffer.get());
    EXPECT_FALSE(session->rawFrame.get());
    EXPECT_FALSE(session->previewFrame.get());
    EXPECT_FALSE(session->recordingUrl.get());
    EXPECT_FALSE(session->positioningResult.get());
    EXPECT_FALSE(session->posingResult.get());
    EXPECT_FALSE(session->failure.get());
    // The state listener has no main-queue hop: idle is reported during construction.
    EXPECT_EQ(statuses(), (std::vector<std::string>{"capture_status idle"}));
    EXPECT_EQ(analytics->calls().front().properties, (Properties{{"version", "1.1.9"}}));

    clock.runUntilIdle();
    EXPECT_EQ(session->recordingCountDown.get(), 11);
    clock.advance(0.2);
    EXPECT_EQ(session->levelResult.get(), MotionDetector::Level::backwards);
}

// Whichever allocation fails while a session is made (one of its parts, the session, the pointer
// that would own it), making it throws std::bad_alloc and whatever was made goes; whichever fails
// while a session goes, it goes all the same. Neither ends the process.
TEST_F(CaptureSessionTest, ASessionMadeOrDestroyedWithoutMemoryNeverEndsTheProcess) {
    std::shared_ptr<CaptureSession> made;
    ovrix::testing::failEachAllocation([&] { made.reset(); },
                                       [&] { made = CaptureSession::make(CaptureSessionConfiguration()); }, [](long) {});
    for (long n = 1;; ++n) {
        made = CaptureSession::make(CaptureSessionConfiguration());
        const ovrix::testing::NthAllocationFails outOfMemory(n);
        made.reset();
        if (!outOfMemory.reached()) break;
    }
}

TEST_F(CaptureSessionTest, AssigningTheSameStateNotifiesAgainButReportsOnce) {
    int changes = 0;
    std::vector<S> delivered;
    auto willChange = session->objectWillChange().sink([&] { ++changes; });
    auto states = session->pub_state().sink([&](S s) { delivered.push_back(s); });
    session->state = S::idle;
    session->state = S::leveling;
    session->state = S::leveling;
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(delivered, (std::vector<S>{S::idle, S::idle, S::leveling, S::leveling}));
    EXPECT_EQ(statuses(), (std::vector<std::string>{"capture_status idle", "capture_status leveling"}));
}

TEST_F(CaptureSessionTest, StartOnAnUnsupportedDeviceResetsTheQueueAndThrows) {
    EXPECT_FALSE(CaptureSession::isSupported());
    session->state = S::posing;
    session->states = {S::posing};
    auto task = session->start();
    EXPECT_TRUE(throwsCase<CaptureError>([&] { task.get(); }, CaptureError::unsupportedDevice));
    clock.runUntilIdle();
    EXPECT_EQ(session->state.get(), S::idle);
    EXPECT_EQ(session->states.get(), captureSessionInitialList());
    EXPECT_TRUE(idleTimer->calls().empty());
}

TEST_F(CaptureSessionTest, ContinueActsOneTurnLaterOnTheQueueOfStates) {
    session->continueFrom(S::leveling, false);  // not the current state
    clock.runUntilIdle();
    EXPECT_EQ(session->states.get().size(), 7u);

    session->state = S::leveling;
    session->states = {S::leveling, S::leveling, S::positioning, S::posing};
    session->continueFrom(S::leveling, false);
    EXPECT_EQ(session->state.get(), S::leveling);
    clock.runUntilIdle();
    EXPECT_EQ(session->state.get(), S::positioning);
    EXPECT_EQ(session->states.get(), (std::vector<S>{S::positioning, S::posing}));

    session->states = {S::posing};
    session->continueFrom(S::positioning, false);  // the head of the queue is... posing
    clock.runUntilIdle();
    EXPECT_EQ(session->state.get(), S::posing);
    session->states = {S::posing};
    session->continueFrom(S::posing, false);  // removing it empties the queue
    clock.runUntilIdle();
    EXPECT_EQ(session->state.get(), S::posing);
    EXPECT_TRUE(session->states.get().empty());
}

TEST_F(CaptureSessionTest, CheckAndContinueNeedsAFinishedManager) {
    for (S state : {S::processing, S::finished, S::positioning}) {
        session->state = state;
        session->checkAndContinue(state);
        clock.runUntilIdle();
        EXPECT_EQ(session->state.get(), state);
    }
}

// A page retries a recording step that could not begin, so the answer must say whether it did.
TEST_F(CaptureSessionTest, StartStepSaysWhetherTheStepsWorkBegan) {
    const std::vector<std::pair<S, bool>> cases{
        {S::idle, false}, {S::leveling, true}, {S::positioning, true}, {S::posing, true},
        {S::recording, false},  // no camera frame on a machine without a camera
        {S::finished, false},
    };
    for (const auto& [state, began] : cases) {
        session->state = state;
        EXPECT_EQ(session->startStep(), began) << rawValue(state);
        EXPECT_FALSE(session->failure.get()) << rawValue(state);
    }
    session->cancel().get();
    clock.runUntilIdle();
    session->state = S::positioning;
    EXPECT_FALSE(session->startStep());  // a closed capture starts nothing
}

TEST_F(CaptureSessionTest, StopWithoutARecordingThrowsInvalidRecordingAndPublishesTheFailure) {
    session->state = S::processing;
    auto task = session->stop();
    EXPECT_TRUE(throwsCase<CaptureError>([&] { task.get(); }, CaptureError::invalidRecording));
    clock.runUntilIdle();
    EXPECT_FALSE(session->recordingUrl.get());
    EXPECT_EQ(session->state.get(), S::processing);
    EXPECT_EQ(session->failure.get(),
              (CaptureFailure{S::processing, std::nullopt, std::string(describe(CaptureError::invalidRecording))}));
}

TEST_F(CaptureSessionTest, CancelReportsTheStateStopsEveryManagerAndReturnsToIdle) {
    session->state = S::posing;
    session->cancel().get();
    clock.runUntilIdle();
    EXPECT_EQ(session->state.get(), S::idle);
    EXPECT_EQ(session->levelState.get(), OvrixState::finished);
    EXPECT_EQ(session->positioningState.get(), OvrixState::finished);
    EXPECT_EQ(session->posingState.get(), OvrixState::finished);
    EXPECT_EQ(session->recordingState.get(), OvrixState::finished);
    EXPECT_EQ(idleTimer->calls(), (std::vector<bool>{false}));
    const auto events = statuses();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[2], "capture_closed posing");
    EXPECT_EQ(events.back(), "capture_status idle");
}

TEST_F(CaptureSessionTest, PreviewFramesSkipEmptyImagesAndBuffersFollowEveryPair) {
    const auto camera = session->cameraSession();
    const auto image = platform::Bitmap::filled(4, 4, platform::Color::rgb8(1, 2, 3));
    camera->processedFrame = image;
    clock.runUntilIdle();
    ASSERT_TRUE(session->previewFrame.get());
    camera->processedFrame = std::nullopt;
    clock.runUntilIdle();
    EXPECT_TRUE(session->previewFrame.get()) << "once shown, the preview never returns to nothing";

    int assignments = 0;
    auto buffers = session->pub_cameraBuffer().sink([&](const auto&) { ++assignments; });
    camera->poses = std::vector<Pose>{};
    clock.runUntilIdle();
    EXPECT_EQ(assignments, 2) << "a pair without a buffer is assigned too";
    EXPECT_FALSE(session->cameraBuffer.get());
}

// A flow closed before its capture starts (at the volume card) still removes what captures of
// processes that died left: the removal starts when the controller's capture is made.
TEST(OvrixCaptureSession, RemovesWhatDeadCapturesLeftWhenMadeBeforeAnyStart) {
    ovrix::testing::TemporaryDocuments documents;
    if (!ovrix::testing::marksHold(documents)) GTEST_SKIP() << "no user attributes on this file system: nothing is ever marked";
    const std::string dead = "recording_0D1E2A3D-0000-4000-8000-000000000001";
    (void)RecordingClaim::make(platform::DirectoryHandle::open(documents.path()), dead);
    ::setenv("OVRIX_DOCUMENTS_DIR", documents.path().c_str(), 1);
    platform::ManualClock clock;

    ::testing::internal::CaptureStdout();
    OvrixCaptureSession holder(CaptureSessionConfiguration{});
    holder.leftoversRemoved.get();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ::unsetenv("OVRIX_DOCUMENTS_DIR");

    EXPECT_FALSE(ovrix::testing::exists(documents / dead));
    EXPECT_EQ(printed, "Removed what interrupted captures left in " + documents.path() + ": " + dead + "\n");
    EXPECT_EQ(holder.session->state.get(), S::idle);
}

TEST(OvrixCaptureSession, HoldsASessionWithTheDefaultTheme) {
    platform::ManualClock clock;
    OvrixCaptureSession holder(CaptureSessionConfiguration{});
    ASSERT_TRUE(holder.session);
    EXPECT_EQ(holder.session->configuration.poseTheme.lineWidth, 35);
}

// A continue from idle asks for the capture's first step: it is started once, whichever of the start's
// last step and the continue's own turn comes first.
TEST_F(SupportedCaptureSessionTest, ContinueFromIdleStartsLevelingOnceWhateverTheOrderOfTheTurns) {
    // The continue's turn comes while the start still runs: the start's last step starts leveling.
    auto task = session->start();
    session->continueFrom(S::idle, true);
    task.get();
    clock.runUntilIdle();
    EXPECT_EQ(levelStarts, 1);
    EXPECT_EQ(session->state.get(), S::positioning) << "leveling without a motion sensor finishes at once";

    // The start's last step runs between the continue's call and its turn.
    session->cancel().get();
    clock.runUntilIdle();
    levelStarts = 0;
    task = startUpToItsLastStep();
    ASSERT_EQ(session->state.get(), S::idle);
    session->continueFrom(S::idle, true);
    clock.runUntilIdle();
    task.get();
    EXPECT_EQ(levelStarts, 1);
    EXPECT_EQ(session->state.get(), S::positioning);
}

TEST_F(SupportedCaptureSessionTest, ContinueFromIdleMovesNothingWithoutAStartThatGotThrough) {
    session->continueFrom(S::idle, true);  // never started
    clock.runUntilIdle();
    EXPECT_EQ(session->state.get(), S::idle);
    EXPECT_EQ(session->states.get(), captureSessionInitialList());

    platform::av::CaptureDevice::setAvailableDevices({});
    auto task = session->start();
    EXPECT_TRUE(throwsCase<CaptureError>([&] { task.get(); }, CaptureError::unsupportedDevice));
    clock.runUntilIdle();
    session->continueFrom(S::idle, true);  // after a failed start
    clock.runUntilIdle();
    EXPECT_EQ(session->state.get(), S::idle);
    EXPECT_EQ(session->states.get(), captureSessionInitialList());
    EXPECT_EQ(levelStarts, 0);
}
