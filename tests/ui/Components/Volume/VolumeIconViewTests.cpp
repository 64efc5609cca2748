/*
 * Checks how a volume is mapped to an icon and how volume reports travel from the audio backend to
 * the views. A key press changes the system volume and sends a report, which first has to be put
 * on the main queue and then run there. The tests hold these two stages apart where a report must
 * still be under way when its listener goes. Elsewhere `settle` is called after the presses,
 * before the result is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/combine/AnyCancellable.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Primitives.hpp"
#include "tests/ui/Components/Volume/VolumeTesting.hpp"
#include "ui/Components/Volume/OutputVolumeChanges.hpp"
#include "ui/Components/Volume/VolumeCard.hpp"
#include "ui/Components/Volume/VolumeIconView.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

using Level = VolumeIconView::Level;

// Takes the image that the search finds. The fallback text is no icon name, so a missing image
// fails the comparison with a readable message.
std::string shownIcon(TreeHost& host) {
    Node* image = host.find([](Node& n) { return n.view().as<Image>() != nullptr; });
    return image ? image->view().as<Image>()->asset->name : "(none)";
}

}  // namespace

TEST(VolumeIconView, EveryVolumeHasExactlyOneIcon) {
    struct Case {
        float volume;
        Level level;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // `nextafter` gives the neighbouring float, which pins each limit to a single step: low begins
    // just above 0, medium at exactly 0.34 and high at exactly 0.67. Values such as 0.335 and
    // 0.665 show that no gap lies between the ranges.
    const Case cases[] = {
        {0.0f, Level::mute},   {-0.0f, Level::mute},   {-0.1f, Level::mute},    {nan, Level::mute},
        {-inf, Level::mute},   {std::nextafter(0.0f, 1.0f), Level::low},        {0.0625f, Level::low},
        {std::nextafter(0.1f, 0.0f), Level::low},      {0.1f, Level::low},      {0.33f, Level::low},
        {0.335f, Level::low},  {std::nextafter(0.34f, 0.0f), Level::low},       {0.34f, Level::medium},
        {0.5f, Level::medium}, {0.66f, Level::medium}, {0.665f, Level::medium}, {std::nextafter(0.67f, 0.0f), Level::medium},
        {0.67f, Level::high},  {1.0f, Level::high},    {1.5f, Level::high},     {inf, Level::high},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VolumeIconView::level(c.volume), c.level) << c.volume;
    }
    EXPECT_EQ(VolumeIconView::volumeIcon(0.5f).asset->name, "volume_medium");
}

TEST(VolumeIconView, ShowsTheSystemVolumeOnAppearingAndFollowsEveryReport) {
    VolumeWorld world(0.5f);
    TreeHost host(VolumeIconView(), {100, 100});
    host.update();
    EXPECT_EQ(shownIcon(host), "volume_medium");  // at once, before any report

    // Each press is a step of 1/16, so eight of them take 0.5 down to exactly 0.
    for (int press = 0; press < 8; ++press) world.backend->pressVolumeDown();
    world.settle();
    EXPECT_EQ(shownIcon(host), "volume_mute");
    world.backend->pressVolumeUp();  // 1/16: quieter than the lowest range, still a sound
    world.settle();
    EXPECT_EQ(shownIcon(host), "volume_low");
    av::SystemVolume::shared().setVolume(1);
    world.settle();
    EXPECT_EQ(shownIcon(host), "volume_high");
}

// The session's volume is read when a report is handled on the main queue, not taken from the report;
// a report still queued when the subscription ends is dropped, and so is every report for a card that
// went away while they were on their way.
TEST(VolumeIconView, ReportsAreReadOnTheMainQueueAndEndWithTheirView) {
    VolumeWorld world(0.5f);
    // Declared before the subscription, whose closure refers to it, so it is destroyed after the
    // subscription.
    std::vector<float> heard;
    AnyCancellable subscription = outputVolumeChanges().sink([&](float v) { heard.push_back(v); });
    world.backend->pressVolumeUp();
    world.backend->pressVolumeUp();
    // Both reports are queued before either is handled. The volume has gone from 0.5 to 0.5625 and
    // then 0.625 by then, so both read 0.625.
    av::SystemVolume::shared().waitForNotifications();
    world.clock.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<float>{0.625f, 0.625f}));

    world.backend->pressVolumeUp();
    // The report has to be on the queue before the cancel, or the test would not show that a
    // queued one is dropped.
    av::SystemVolume::shared().waitForNotifications();
    subscription.cancel();
    world.clock.runUntilIdle();
    EXPECT_EQ(heard.size(), 2u);

    auto host = std::make_unique<TreeHost>(VolumeCard(Binding<bool>::constant(true), world.player), Size{390, 844});
    host->update();
    world.backend->pressVolumeUp();
    av::SystemVolume::shared().waitForNotifications();
    // Takes the card away while its report is still queued. The host itself goes next, and only
    // then does the queue run.
    host->setRootView(EmptyView());
    host->update();
    host.reset();
    world.settle();
    world.backend->pressVolumeDown();
    world.settle();
    // Four presses up and one down from 8/16 give 11/16 = 0.6875, which the player's volume
    // matches although the card is gone.
    EXPECT_EQ(world.player->volume.get(), 0.6875f);
}
