/*
 * Feeds verdicts to the position and pose managers through a fake camera and steps a manual clock
 * across their debounce and wait time. A verdict reaches the manager 0.1 s after it is set, unless
 * another replaces it first. Starting the step, or a delivery while it runs, begins the wait anew,
 * and the step finishes if the verdict is approved when the wait ends. Start and stop also switch
 * the camera's detection mode through the callback in DetectionSource.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/StateManagers/PoseManager.hpp"
#include "core/StateManagers/PositionManager.hpp"
#include "platform/combine/Published.hpp"
#include "platform/dispatch/ManualClock.hpp"

using namespace ovrix;

namespace {

using Verdict = std::optional<DetectionFeedback>;
const Verdict approved = DetectionFeedback::approved();
const Verdict tooFar = DetectionFeedback::failed(DetectionFailure::tooFar);
const Verdict tooClose = DetectionFeedback::failed(DetectionFailure::tooClose);

// Stands in for the camera session: its published verdict and its detection mode.
struct FakeCamera {
    platform::Published<Verdict> feedback{std::nullopt};
    VisionDetectionState mode = VisionDetectionState::idle;
    std::vector<VisionDetectionState> modes;

    // The callback holds a pointer to this camera, so the camera must stay where it is and outlive
    // the manager. It keeps the latest mode for simple checks and the full history for checks of
    // order.
    DetectionSource source() {
        return {feedback.publisher(), [this](VisionDetectionState s) {
                    mode = s;
                    modes.push_back(s);
                }};
    }
};

class PositionManagerTest : public ::testing::Test {
protected:
    platform::ManualClock clock;
    // Declared before the manager and so destroyed after it, which matters because the manager
    // sets the mode to idle when it is destroyed.
    FakeCamera camera;
    std::shared_ptr<PositionManager> manager = PositionManager::create(camera.source(), 3.0);
    std::vector<Verdict> results;
    std::vector<OvrixState> states;
    platform::AnyCancellable resultSink = manager->pub_positionResult().sink([this](const Verdict& v) { results.push_back(v); });
    platform::AnyCancellable stateSink = manager->pub_state().sink([this](OvrixState s) { states.push_back(s); });
};

}  // namespace

TEST_F(PositionManagerTest, TheCurrentVerdictArrivesAfterTheDebounceAndArmsNoTimerWhileIdle) {
    EXPECT_EQ(manager->waitTime(), 3.0);
    EXPECT_EQ(manager->state(), OvrixState::idle);
    EXPECT_FALSE(manager->positionAcceptable());
    // The two steps straddle the 0.1 s debounce: nothing has been delivered at 0.099, and the
    // starting empty verdict has arrived by 0.101. That makes two entries, one from subscribing
    // and one from the delivery.
    clock.advance(0.099);
    EXPECT_EQ(results.size(), 1u);  // only the value a new subscriber receives
    clock.advance(0.002);
    EXPECT_EQ(results, (std::vector<Verdict>{std::nullopt, std::nullopt}));
    camera.feedback = approved;
    // Ten seconds exceed the debounce and the wait together, so a timer armed while idle would
    // have finished the step.
    clock.advance(10);
    EXPECT_EQ(manager->positionResult(), approved);
    EXPECT_TRUE(manager->positionAcceptable());
    EXPECT_EQ(manager->state(), OvrixState::idle);
}

TEST_F(PositionManagerTest, FinishesThreeSecondsAfterTheLastDeliveredChangeWhenApproved) {
    manager->start();
    EXPECT_EQ(camera.mode, VisionDetectionState::position);
    camera.feedback = approved;  // delivered at 0.1
    clock.advance(1.0);
    camera.feedback = tooFar;  // delivered at 1.1
    clock.advance(1.0);
    camera.feedback = approved;  // delivered at 2.1
    // Moves the clock from 2.0 to 5.099, just short of 2.1 + 3 = 5.1. The first approval's timer
    // would have fired at 3.1 with an approved verdict in place, so still running here shows that
    // later deliveries restart the wait.
    clock.advance(3.099);
    EXPECT_EQ(manager->state(), OvrixState::running);
    clock.advance(0.002);
    EXPECT_EQ(manager->state(), OvrixState::finished);
    EXPECT_EQ(camera.mode, VisionDetectionState::idle);
    EXPECT_EQ(states, (std::vector<OvrixState>{OvrixState::idle, OvrixState::running, OvrixState::finished}));
}

TEST_F(PositionManagerTest, AVerdictReplacedWithinTheDebounceNeverArrives) {
    // Lets the starting empty verdict through, so that the approval below arrives as a delivery of
    // its own.
    clock.advance(0.2);
    camera.feedback = approved;
    clock.advance(1.0);
    results.clear();
    camera.feedback = tooFar;  // flickers away and back within 0.1 s
    clock.advance(0.05);
    camera.feedback = approved;
    clock.advance(0.5);
    EXPECT_TRUE(results.empty());  // the duplicate filter drops the returning value
    camera.feedback = tooFar;
    clock.advance(0.05);
    camera.feedback = tooClose;
    clock.advance(0.5);
    // The first of the two failures stood for only 0.05 s, so just the second was delivered.
    EXPECT_EQ(results, (std::vector<Verdict>{tooClose}));
    EXPECT_FALSE(manager->positionAcceptable());
}

TEST_F(PositionManagerTest, StartWhileAlreadyApprovedFinishesWaitTimeAfterStart) {
    camera.feedback = approved;
    clock.advance(1.0);
    // The approval was delivered at 0.1 and no other follows, so start() has to arm the timer
    // itself. Started at 1.0, the step is due at 4.0, and the checks fall at 3.999 and 4.001.
    manager->start();
    clock.advance(2.999);
    EXPECT_EQ(manager->state(), OvrixState::running);
    clock.advance(0.002);
    EXPECT_EQ(manager->state(), OvrixState::finished);
}

TEST_F(PositionManagerTest, ATimerThatFiresOnAnotherVerdictLeavesTheStepWaiting) {
    manager->start();  // result nil: the first timer fires without effect
    clock.advance(3.5);
    EXPECT_EQ(manager->state(), OvrixState::running);
    camera.feedback = tooFar;
    clock.advance(10);
    EXPECT_EQ(manager->state(), OvrixState::running);
    camera.feedback = approved;
    // Set at 13.5, the approval is delivered at 13.6 and the wait ends at 16.6, just inside this
    // step to 16.7.
    clock.advance(3.2);
    EXPECT_EQ(manager->state(), OvrixState::finished);
}

TEST_F(PositionManagerTest, SecondStartReplacesTheTimer) {
    camera.feedback = approved;
    clock.advance(1.0);
    manager->start();
    clock.advance(2.0);
    manager->start();
    // The starts at 1.0 and 3.0 give due times of 4.0 and 6.0. The clock now reads 5.0, past the
    // first and short of the second.
    clock.advance(2.0);  // the first timer would have fired here
    EXPECT_EQ(manager->state(), OvrixState::running);
    clock.advance(1.001);
    EXPECT_EQ(manager->state(), OvrixState::finished);
}

TEST_F(PositionManagerTest, StopFromAnyStateFinishesAndSwitchesJudgementOff) {
    manager->stop();
    EXPECT_EQ(manager->state(), OvrixState::finished);
    EXPECT_EQ(camera.mode, VisionDetectionState::idle);
    manager->stop();
    // A repeated stop publishes finished again, hence the two equal entries at the end.
    EXPECT_EQ(states, (std::vector<OvrixState>{OvrixState::idle, OvrixState::finished, OvrixState::finished}));
    camera.feedback = approved;  // a delivery while finished arms nothing
    clock.advance(5);
    EXPECT_TRUE(manager->positionAcceptable());
}

TEST_F(PositionManagerTest, DestructionSwitchesJudgementOffAndAPendingTimerDoesNothing) {
    camera.feedback = approved;
    manager->start();
    // Forgets the mode set by start(), so the single idle entry checked below can only come from
    // the release.
    camera.modes.clear();
    resultSink.cancel();
    stateSink.cancel();
    manager.reset();
    EXPECT_EQ(camera.modes, (std::vector<VisionDetectionState>{VisionDetectionState::idle}));
    // The undelivered approval and the timer from start() both fall due in this step and must cope
    // with the manager being gone.
    clock.advance(5);
}

TEST(PoseManager, JudgesTheStanceAndForwardsFramingFailures) {
    platform::ManualClock clock;
    FakeCamera camera;
    auto manager = PoseManager::create(camera.source(), 3.0);
    manager->start();
    EXPECT_EQ(camera.mode, VisionDetectionState::pose);
    camera.feedback = tooFar;
    clock.advance(0.2);
    EXPECT_EQ(manager->poseResult(), tooFar);
    EXPECT_FALSE(manager->poseAcceptable());
    camera.feedback = approved;
    // The approval set at 0.2 is delivered at 0.3 and its wait ends at 3.3, before the clock
    // reaches 3.4.
    clock.advance(3.2);
    EXPECT_TRUE(manager->poseAcceptable());
    EXPECT_EQ(manager->state(), OvrixState::finished);
    EXPECT_EQ(camera.mode, VisionDetectionState::idle);
}
