/*
 * Drives the volume card through taps in a hosted page and checks what each tap causes: a haptic
 * event, a voice in the mixer, or the closing of the card. The page publishes its visibility state
 * through a shared slot, so the test can read whether the card is meant to be open apart from
 * whether its text is still in the tree.
 */
#include <gtest/gtest.h>

#include "platform/haptics/HapticRecorder.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "tests/ui/Components/Volume/VolumeTesting.hpp"
#include "ui/Components/Card/OvrixCardAlert.hpp"
#include "ui/Components/Volume/VolumeCard.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

namespace {

// The volume page's arrangement: the card in an alert card that a backdrop tap does not close.
struct VolumePage : View<VolumePage> {
    std::shared_ptr<AudioPlayer> player;
    // Filled each time `body` runs, hence empty until the host's first update.
    std::shared_ptr<std::optional<State<bool>>> flag;
    State<bool> showAudio{true};
    VolumePage(std::shared_ptr<AudioPlayer> p, std::shared_ptr<std::optional<State<bool>>> f)
        : player(std::move(p)), flag(std::move(f)) {}
    AnyView body() const override {
        *flag = showAudio;
        auto binding = showAudio.binding();
        // A local copy lets the closure own the player pointer instead of reaching through `this`.
        auto audio = player;
        return cardAlert(ColorView(Color::black()).ignoresSafeArea(), binding,
                         [binding, audio] { return AnyView(VolumeCard(binding, audio)); }, nullptr);
    }
};

}  // namespace

TEST(VolumeCard, PlayChimeTicksAndPlaysTheChimeAndOnlyContinueCloses) {
    VolumeWorld world(0.4f);
    auto flag = std::make_shared<std::optional<State<bool>>>();
    TreeHost host(VolumePage(world.player, flag), {390, 844}, 1, {47, 0, 34, 0});
    host.update();
    world.clock.advance(0.5);  // the card has come in
    auto& haptics = haptics::HapticRecorder::shared();
    // The recorder is shared by the whole process, so it is emptied here for the counts below to
    // start from zero.
    haptics.clear();

    Node* playChime = host.findText("Play chime");
    ASSERT_NE(playChime, nullptr);
    EXPECT_TRUE(host.tap(*playChime));
    EXPECT_EQ(haptics.events().size(), 1u);
    EXPECT_EQ(haptics.events()[0].kind, haptics::HapticKind::selection);
    EXPECT_EQ(world.mixer->activeVoiceCount(), 1u);  // the chime, through the mixer
    // Looked up afresh, so the node pointer from before the first tap is not relied on.
    EXPECT_TRUE(host.tap(*host.findText("Play chime")));
    EXPECT_EQ(haptics.events().size(), 2u);
    EXPECT_TRUE((*flag)->get());

    host.tap({20, 100});  // the backdrop beside the card
    // Gives a wrongly started closing time to finish, so that the lookup of the button would
    // notice it.
    world.clock.advance(0.5);
    EXPECT_TRUE((*flag)->get());
    ASSERT_NE(host.findText("Continue"), nullptr);

    EXPECT_TRUE(host.tap(*host.findText("Continue")));
    EXPECT_EQ(haptics.events().size(), 3u);
    EXPECT_FALSE((*flag)->get());
    // The flag falls with the tap itself, but the card's text is expected to be gone only after
    // this half second.
    world.clock.advance(0.5);
    EXPECT_EQ(host.findText("Continue"), nullptr);
}
