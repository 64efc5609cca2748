/*
 * Plays haptic feedback through short-lived generators and reads back the events they left in one
 * shared recorder. That recorder outlives each test, so the fixture empties it before every test;
 * otherwise the exact counts would include events of earlier tests in the same process.
 */
#include <gtest/gtest.h>

#include "platform/haptics/HapticRecorder.hpp"
#include "platform/haptics/ImpactFeedbackGenerator.hpp"
#include "platform/haptics/NotificationFeedbackGenerator.hpp"
#include "platform/haptics/SelectionFeedbackGenerator.hpp"

using namespace platform::haptics;

class FeedbackGeneratorTests : public ::testing::Test {
protected:
    void SetUp() override { HapticRecorder::shared().clear(); }
    static std::vector<HapticEvent> played() { return HapticRecorder::shared().events(); }
};

TEST_F(FeedbackGeneratorTests, EachGeneratorRecordsWhatItPlayedInOrder) {
    SelectionFeedbackGenerator().selectionChanged();
    NotificationFeedbackGenerator().notificationOccurred(NotificationFeedbackType::success);
    NotificationFeedbackGenerator().notificationOccurred(NotificationFeedbackType::error);
    ImpactFeedbackGenerator(ImpactFeedbackStyle::heavy).impactOccurred();

    auto events = played();
    // Stops the test on a wrong count, since the indexing below would read past the end of a
    // shorter list.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, HapticKind::selection);
    EXPECT_EQ(events[1].kind, HapticKind::notification);
    EXPECT_EQ(events[1].notification, NotificationFeedbackType::success);
    EXPECT_EQ(events[2].notification, NotificationFeedbackType::error);
    EXPECT_EQ(events[3].kind, HapticKind::impact);
    EXPECT_EQ(events[3].impact, ImpactFeedbackStyle::heavy);
}

TEST_F(FeedbackGeneratorTests, TwoQuickTicksFromTwoGeneratorsAreTwoEvents) {
    // Each generator is a temporary gone at the end of its statement, so the second may occupy the
    // same address. The events must still name different generators, which an address alone would
    // not ensure.
    SelectionFeedbackGenerator().selectionChanged();
    SelectionFeedbackGenerator().selectionChanged();
    auto events = played();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].generator, events[1].generator);
}

TEST_F(FeedbackGeneratorTests, PrepareAloneRecordsNothing) {
    SelectionFeedbackGenerator generator;
    generator.prepare();
    EXPECT_TRUE(played().empty());
}
