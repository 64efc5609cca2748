/*
 * Checks that the idle flag can be set and read with no timer installed, and that an installed
 * timer receives each change in order.
 */
#include <gtest/gtest.h>

#include "platform/device/IdleTimer.hpp"

using namespace platform::device;

TEST(IdleTimer, KeepsAFlagUntilATimerIsInstalled) {
    IdleTimer::shared()->setIdleTimerDisabled(true);
    EXPECT_TRUE(IdleTimer::shared()->isIdleTimerDisabled());
    auto recording = std::make_shared<RecordingIdleTimer>();
    IdleTimer::install(recording);
    IdleTimer::shared()->setIdleTimerDisabled(false);
    IdleTimer::shared()->setIdleTimerDisabled(true);
    EXPECT_EQ(recording->calls(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(recording->isIdleTimerDisabled());
    IdleTimer::install(nullptr);
    EXPECT_TRUE(IdleTimer::shared()->isIdleTimerDisabled());
    // The shared flag outlives this test, so it is put back to false.
    IdleTimer::shared()->setIdleTimerDisabled(false);
}
