#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/haptics/HapticRecorder.hpp"
#include "platform/ui/TreeHost.hpp"
#include "tests/ui/Theme/ThemeTesting.hpp"
#include "ui/Components/Buttons/AudioButton.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

using namespace platform;
using namespace ovrix;
using ovrix::testing::colorOf;
using ovrix::testing::itemsOf;
using platform::haptics::HapticRecorder;

namespace {

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1}, kWhite{1, 1, 1, 1};

OvrixThemeConfiguration distinctTheme() {
    return OvrixThemeConfiguration({.primaryColor = kRed,
                                    .primaryIconColor = kBlue,
                                    .secondaryIconColor = kGreen,
                                    .backgroundColor = kWhite,
                                    .primaryButtonCornerRadius = 3,
                                    .smallButtonCornerRadius = 7,
                                    .cardCornerRadius = 9});
}

// The owner of the two flags, as the root view is: guidance on, speech running or not.
struct Owner : View<Owner> {
    State<bool> voice{true};
    State<bool> speaking;
    std::shared_ptr<State<bool>> speakingHandle;
    Owner(bool speakingAtFirst, std::shared_ptr<State<bool>> handle) : speaking(speakingAtFirst), speakingHandle(std::move(handle)) {}
    AnyView body() const override {
        *speakingHandle = speaking;
        return AudioButton(voice.binding(), speaking.binding());
    }
};

double haloScale(TreeHost& host) {
    host.update();
    return host.graph().animations().presentedValues(*host.findName("Scale")).at(1);
}

}  // namespace

// On: the square in the primary colour, the speaker in the secondary icon colour and a halo of the
// primary colour at half opacity. Off: the background at 0.8, the muted speaker in the primary icon
// colour and no halo to see. Both squares take the small button radius.
TEST(AudioButton, DrawsTheGuidanceStateInTheThemesColours) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        TreeHost host(applyTheme(AudioButton(Binding<bool>::constant(enabled), Binding<bool>::constant(false)),
                                      distinctTheme()),
                           {100, 100});
        const DisplayList& list = host.record();
        auto fills = itemsOf(list, DisplayItem::Kind::fill);
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_EQ(colorOf(fills[0]), enabled ? kRed.opacity(0.5) : Color::clear());
        EXPECT_EQ(colorOf(fills[1]), enabled ? kRed : kWhite.opacity(0.8));
        EXPECT_TRUE(ovrix::testing::samePath(fills[0]->path, Path::roundedRect({0, 0, 50, 50}, 7)));
        EXPECT_TRUE(ovrix::testing::samePath(fills[1]->path, Path::roundedRect({0, 0, 45, 45}, 7)));
        auto icons = itemsOf(list, DisplayItem::Kind::svg);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(colorOf(icons[0]), enabled ? kGreen : kBlue);
        EXPECT_NE(host.findName("Image"), nullptr);
        EXPECT_NE(host.dump().find(enabled ? "\"volume_high\"" : "\"volume_mute\""), std::string::npos);
    }
}

TEST(AudioButton, ATapTicksThenFlipsTheGuidanceAndNothingElse) {
    HapticRecorder::shared().clear();
    auto enabled = std::make_shared<bool>(true);
    auto ticksAtWrites = std::make_shared<std::vector<std::size_t>>();
    Binding<bool> guidance([enabled] { return *enabled; },
                           [enabled, ticksAtWrites](bool v) {
                               ticksAtWrites->push_back(HapticRecorder::shared().events().size());
                               *enabled = v;
                           });
    TreeHost host(AudioButton(guidance, Binding<bool>::constant(false)), {100, 100});
    host.update();
    const Point centre = host.findName("Button")->frame().center();
    host.tap(centre);
    EXPECT_FALSE(*enabled);
    host.tap(centre);
    EXPECT_TRUE(*enabled);
    EXPECT_EQ(*ticksAtWrites, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(HapticRecorder::shared().events().size(), 2u);
    EXPECT_DOUBLE_EQ(haloScale(host), 0.8);  // a tap leaves the pulse alone
}

// The pulse on the manual clock: resting until speech first starts, then 0.8 ↔ 1.15 ease-out, one
// second each way, for as long as the view lives, also while nothing is spoken.
TEST(AudioButton, PulsesOnceSpeechHasStartedAndGoesOnPulsing) {
    ManualClock clock;
    auto speaking = std::make_shared<State<bool>>(false);
    TreeHost host(Owner(false, speaking), {100, 100});
    EXPECT_DOUBLE_EQ(haloScale(host), 0.8);
    clock.advance(2);
    EXPECT_DOUBLE_EQ(haloScale(host), 0.8);

    speaking->set(true);
    host.update();  // onChange: toggled under the repeating animation
    const double easedHalf = 0.8 + 0.35 * Animation::easeOut(1).progress(0.5);
    clock.advance(0.5);
    EXPECT_NEAR(haloScale(host), easedHalf, 1e-9);
    clock.advance(0.5);
    EXPECT_NEAR(haloScale(host), 1.15, 1e-9);
    clock.advance(1);
    EXPECT_NEAR(haloScale(host), 0.8, 1e-9);

    // Speech ends: the pulse goes on.
    speaking->set(false);
    host.update();
    clock.advance(1);
    EXPECT_NEAR(haloScale(host), 1.15, 1e-9);
    EXPECT_NE(host.dump().find("Scale x1.15"), std::string::npos);
    clock.advance(0.5);
    EXPECT_GT(haloScale(host), 0.8);
    EXPECT_LT(haloScale(host), 1.15);

    // It starts again: the state is toggled (not set), back to 0.8, and the halo goes on moving
    // within the two scales, from where it was towards the new one and back.
    speaking->set(true);
    host.update();
    EXPECT_NE(host.dump().find("Scale x0.8"), std::string::npos);
    double low = 2, high = 0;
    for (int i = 0; i < 40; ++i) {
        clock.advance(0.1);
        const double s = haloScale(host);
        low = std::min(low, s);
        high = std::max(high, s);
    }
    EXPECT_NEAR(low, 0.8, 1e-9);
    EXPECT_GT(high, 0.9);
    EXPECT_LE(high, 1.15);
}

TEST(AudioButton, PulsesFromItsAppearanceWhenSpeechIsAlreadyRunning) {
    ManualClock clock;
    auto speaking = std::make_shared<State<bool>>(true);
    TreeHost host(Owner(true, speaking), {100, 100});
    host.update();
    clock.advance(1);
    EXPECT_NEAR(haloScale(host), 1.15, 1e-9);
    clock.advance(1);
    EXPECT_NEAR(haloScale(host), 0.8, 1e-9);
}
