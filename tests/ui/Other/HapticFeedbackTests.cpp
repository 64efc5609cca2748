/*
 * Checks, through the process-wide haptic recorder, which haptics the feedback calls fire and in
 * what order.
 */
#include <gtest/gtest.h>

#include "platform/haptics/HapticRecorder.hpp"
#include "ui/Other/HapticFeedback.hpp"

using namespace platform::haptics;
using ovrix::HapticFeedback;

TEST(HapticFeedback, EachCallFiresOneHapticFromAGeneratorOfItsOwn) {
    // Events left by an earlier test would upset the count of four.
    HapticRecorder::shared().clear();
    HapticFeedback::button();
    HapticFeedback::button();
    HapticFeedback::level();
    HapticFeedback::level();
    auto events = HapticRecorder::shared().events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, HapticKind::selection);
    EXPECT_EQ(events[1].kind, HapticKind::selection);
    EXPECT_EQ(events[2].kind, HapticKind::notification);
    EXPECT_EQ(events[2].notification, NotificationFeedbackType::success);
    EXPECT_EQ(events[3].notification, NotificationFeedbackType::success);
    // Neighbours cover both repeated calls and the change from button to level.
    for (std::size_t i = 1; i < events.size(); ++i) EXPECT_NE(events[i].generator, events[i - 1].generator);
}
