#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/StateManagers/LevelManager.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "testing/doubles/ScriptedMotionSource.hpp"
#include "tests/support/TimeLimits.hpp"

using namespace ovrix;
using Level = MotionDetector::Level;
using platform::motion::Acceleration;

namespace {

// Hands out one reading per permit, so that an update runs on the motion thread only once the test
// lets it, never while the clock is still serving the main queue.
class GatedMotionSource : public platform::motion::ScriptedMotionSource {
public:
    platform::motion::MotionReading read(platform::TimePoint time) override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return permits_ > 0; });
        --permits_;
        lock.unlock();
        return ScriptedMotionSource::read(time);
    }
    void permit(int count) {
        {
            std::lock_guard lock(mutex_);
            permits_ += count;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int permits_ = 0;
};

const Acceleration upright{0, -1, 0};   // level, 0 degrees
const Acceleration screenUp{0, 0, -1};  // backwards, 90 degrees

class LevelManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::motion::MotionSource::install(source);
        manager = LevelManager::create(3.0, 3.0);
        levelSink = manager->pub_levelState().sink([this](Level l) { levels.push_back(l); });
        stateSink = manager->pub_state().sink([this](OvrixState s) { states.push_back(s); });
    }
    void TearDown() override {
        source->permit(1000);
        manager.reset();
        platform::motion::MotionSource::install(nullptr);
    }

    // Runs motion updates (one every 0.02 s) with the given gravity for `seconds`. Each update posts
    // its verdict, and a changed vertical rotation, to the main queue from the motion thread; wait
    // for those blocks so virtual time stays exact.
    void hold(Acceleration gravity, double seconds) {
        if (HasFatalFailure()) return;
        source->pushGravity(gravity);
        const int updates = static_cast<int>(seconds / 0.02 + 0.5);
        for (int i = 0; i < updates; ++i) {
            clock.advance(0.02);
            // A stopped step gets no more updates.
            if (manager->state() != OvrixState::running) continue;
            source->permit(1);
            const double vertical = gravity == screenUp ? 90 : 0;
            // The verdict, the step's own reading, and the rotation when it changed.
            const std::size_t expected = vertical == lastVertical ? 2 : 3;
            // Bounded: blocks that never come are a failure, not a hang.
            const auto deadline = std::chrono::steady_clock::now() + ovrix::testing::timeLimit(10);
            while (platform::RunLoop::main().pendingBlockCount() < expected) {
                if (std::chrono::steady_clock::now() > deadline) {
                    FAIL() << "a motion update posted " << platform::RunLoop::main().pendingBlockCount()
                           << " blocks to the main queue, not " << expected;
                }
                std::this_thread::yield();
            }
            EXPECT_EQ(platform::RunLoop::main().pendingBlockCount(), expected);
            lastVertical = vertical;
            clock.runUntilIdle();
        }
    }
    void start() { manager->start(); }

    platform::ManualClock clock;
    std::shared_ptr<GatedMotionSource> source = std::make_shared<GatedMotionSource>();
    std::shared_ptr<LevelManager> manager;
    std::vector<Level> levels;
    std::vector<OvrixState> states;
    platform::AnyCancellable levelSink;
    platform::AnyCancellable stateSink;
    double lastVertical = 0;  // the detector starts at 0 degrees
};

}  // namespace

TEST_F(LevelManagerTest, TheDetectorsInitialVerdictArrivesAfterTheDebounceWithoutATimer) {
    EXPECT_EQ(manager->levelState(), Level::level);
    EXPECT_EQ(manager->verticalRotation(), 0.0);
    EXPECT_EQ(manager->state(), OvrixState::idle);
    clock.advance(0.1);
    EXPECT_EQ(manager->levelState(), Level::backwards);
    clock.advance(10);
    EXPECT_EQ(manager->state(), OvrixState::idle);
}

TEST_F(LevelManagerTest, FinishesWaitTimePlusTheDebounceAfterThePhoneBecomesLevel) {
    clock.advance(0.2);
    start();
    hold(screenUp, 1.0);
    EXPECT_EQ(manager->levelState(), Level::backwards);
    EXPECT_EQ(manager->verticalRotation(), 90);
    // Level from the update at 1.22 s: delivered at 1.32 s, finished at 4.32 s.
    hold(upright, 3.08);
    EXPECT_EQ(manager->state(), OvrixState::running);
    EXPECT_EQ(manager->levelState(), Level::level);
    EXPECT_EQ(manager->verticalRotation(), 0);
    hold(upright, 0.04);
    EXPECT_EQ(manager->state(), OvrixState::finished);
    EXPECT_EQ(states, (std::vector<OvrixState>{OvrixState::idle, OvrixState::running, OvrixState::finished}));
    // Consecutive equal verdicts were delivered once each.
    EXPECT_EQ(levels, (std::vector<Level>{Level::level, Level::backwards, Level::level}));
}

// What the step has measured: nothing from each start until its first reading has passed the 0.1 s
// debounce, also when that reading repeats the verdict held before (the detector's starting value,
// leaning back, or the last step's level), which the verdict itself never hears again.
TEST_F(LevelManagerTest, TheMeasuredVerdictIsNoneUntilTheStepsFirstReadingHasPassedTheDebounce) {
    clock.advance(0.2);
    ASSERT_EQ(manager->levelState(), Level::backwards);
    EXPECT_EQ(manager->measuredLevelState(), std::nullopt);
    start();
    hold(screenUp, 0.1);  // the first reading at 0.02 s
    EXPECT_EQ(manager->measuredLevelState(), std::nullopt);
    hold(screenUp, 0.02);
    EXPECT_EQ(manager->measuredLevelState(), Level::backwards);
    hold(upright, 0.2);
    EXPECT_EQ(manager->measuredLevelState(), Level::level);
    manager->stop();
    EXPECT_EQ(manager->measuredLevelState(), Level::level);
    start();
    EXPECT_EQ(manager->measuredLevelState(), std::nullopt);
    hold(upright, 0.1);
    EXPECT_EQ(manager->measuredLevelState(), std::nullopt);
    hold(upright, 0.02);
    EXPECT_EQ(manager->measuredLevelState(), Level::level);
    EXPECT_EQ(levels, (std::vector<Level>{Level::level, Level::backwards, Level::level}));
}

TEST_F(LevelManagerTest, ATimerThatFiresOnATiltedPhoneLeavesTheStepRunning) {
    start();
    hold(screenUp, 4.0);
    EXPECT_EQ(manager->state(), OvrixState::running);
    hold(upright, 3.2);
    EXPECT_EQ(manager->state(), OvrixState::finished);
}

TEST_F(LevelManagerTest, StopWhileIdleFinishesAndASecondStartRunsAgain) {
    manager->stop();
    EXPECT_EQ(manager->state(), OvrixState::finished);
    start();
    EXPECT_EQ(manager->state(), OvrixState::running);
    hold(upright, 3.2);
    EXPECT_EQ(manager->state(), OvrixState::finished);
}

TEST(LevelManagerWithoutMotion, ForcesLevelAndFinishesInsideStart) {
    platform::ManualClock clock;
    platform::motion::MotionSource::install(std::make_shared<platform::motion::ScriptedMotionSource>(false));
    auto manager = LevelManager::create(3.0, 3.0);
    std::vector<OvrixState> states;
    auto sink = manager->pub_state().sink([&](OvrixState s) { states.push_back(s); });
    manager->start();
    EXPECT_EQ(states, (std::vector<OvrixState>{OvrixState::idle, OvrixState::running, OvrixState::finished}));
    clock.advance(0.2);
    EXPECT_EQ(manager->levelState(), Level::level);
    platform::motion::MotionSource::install(nullptr);
}
