/*
 * Steps a manual clock through the two countdown managers and checks their counts and states. The
 * recording fixture writes counts and states into one list, so its tests can check the order
 * between them as well as the values. Starting a recording publishes the full count and then the
 * running state; ticks one second apart lower the count, and the tick that finds it at zero
 * finishes the run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/StateManagers/PreRecordingManager.hpp"
#include "core/StateManagers/RecordingManager.hpp"
#include "platform/dispatch/ManualClock.hpp"

using namespace ovrix;

namespace {

class RecordingManagerTest : public ::testing::Test {
protected:
    platform::ManualClock clock;
    std::shared_ptr<RecordingManager> manager = RecordingManager::create();
    // Must be declared before the two sinks, which write into it and receive a current value while
    // the fixture is being built.
    std::vector<std::string> published;
    platform::AnyCancellable countSink =
        manager->pub_countDown().sink([this](int c) { published.push_back(std::to_string(c)); });
    platform::AnyCancellable stateSink =
        manager->pub_state().sink([this](OvrixState s) { published.emplace_back(rawValue(s)); });
};

}  // namespace

TEST_F(RecordingManagerTest, CountsElevenDownToZeroAndFinishesOnTheTwelfthTick) {
    clock.advance(5);  // no timer runs before start
    EXPECT_EQ(manager->countDown(), 11);
    EXPECT_EQ(manager->waitTime(), 3.0);
    published.clear();
    manager->start();
    // The ticks at 1 to 11 seconds take the count from 11 to 0. The state stays running until the
    // tick at 12.
    clock.advance(11.5);
    EXPECT_EQ(manager->state(), OvrixState::running);
    EXPECT_EQ(manager->countDown(), 0);
    clock.advance(0.5);
    EXPECT_EQ(manager->state(), OvrixState::finished);
    clock.advance(5);
    EXPECT_EQ(published, (std::vector<std::string>{"11", "running", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1",
                                                   "0", "finished"}));
}

TEST_F(RecordingManagerTest, StopKeepsTheCountAndStartResetsIt) {
    manager->start();
    clock.advance(6);
    manager->stop();
    EXPECT_EQ(manager->countDown(), 5);
    EXPECT_EQ(manager->state(), OvrixState::finished);
    clock.advance(3);
    EXPECT_EQ(manager->countDown(), 5);
    published.clear();
    manager->start();
    EXPECT_EQ(published, (std::vector<std::string>{"11", "running"}));
}

TEST_F(RecordingManagerTest, StopBeforeStartFinishesWithTheCountAtEleven) {
    manager->stop();
    EXPECT_EQ(manager->state(), OvrixState::finished);
    EXPECT_EQ(manager->countDown(), 11);
}

TEST_F(RecordingManagerTest, ANegativeCountStopsOnTheNextTick) {
    manager->start();
    manager->setCountDown(-3);
    // The tick finds a count already below zero and finishes without lowering it to -4.
    clock.advance(1);
    EXPECT_EQ(manager->state(), OvrixState::finished);
    EXPECT_EQ(manager->countDown(), -3);
}

TEST_F(RecordingManagerTest, ASecondStartEndsTheFirstConnection) {
    manager->start();
    // Half a second sets the two connections apart. The second ticks at 1.5 and takes the count to
    // 10; had the first survived, its tick at 1.0 would have made that 9.
    clock.advance(0.5);
    manager->start();
    clock.advance(1.0);  // the first connection would have ticked at 1.0
    EXPECT_EQ(manager->countDown(), 10);
    clock.advance(10.0);
    EXPECT_EQ(manager->countDown(), 0);
    EXPECT_EQ(manager->state(), OvrixState::running);
}

TEST_F(RecordingManagerTest, AReleasedManagerPublishesNothingMore) {
    manager->start();
    // Releasing the manager must end its ticking, so a running timer may not keep it alive.
    manager.reset();
    published.clear();
    clock.advance(5);
    EXPECT_TRUE(published.empty());
}

TEST(PreRecordingManager, CountsFromFourAndFinishesOnTheFifthTick) {
    platform::ManualClock clock;
    auto manager = PreRecordingManager::create();
    EXPECT_EQ(manager->waitTime(), 0.0);
    clock.advance(2.5);  // ticks run from creation but change nothing while idle
    EXPECT_EQ(manager->countDown(), 4);
    manager->start();
    // Starting does not shift the ticks: from 2.5 the first comes after half a second, so four
    // seconds hold four ticks and take the count from 4 to 0.
    clock.advance(4.0);  // ticks at 3, 4, 5, 6
    EXPECT_EQ(manager->countDown(), 0);
    EXPECT_EQ(manager->state(), OvrixState::running);
    clock.advance(1.0);
    EXPECT_EQ(manager->state(), OvrixState::finished);
}
