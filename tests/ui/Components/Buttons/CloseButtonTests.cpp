/*
 * Checks the close button on its own and beside the audio button, by comparing the layout tree as
 * text, tapping it and reading the recorded drawing. Taps are judged through the shared haptic
 * recorder, whose event count at the time of the action proves the order of tick and action. The
 * drawing test runs with and without a theme, so both the theme's values and the fallback ones are
 * covered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/haptics/HapticRecorder.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/TreeHost.hpp"
#include "tests/ui/Theme/ThemeTesting.hpp"
#include "ui/Components/Buttons/AudioButton.hpp"
#include "ui/Components/Buttons/CloseButton.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

using namespace platform;
using namespace ovrix;
using ovrix::testing::colorOf;
using ovrix::testing::itemsOf;
using platform::haptics::HapticRecorder;

// The root view's top row: the close button leading, the audio button trailing. Whatever the
// theme, the close control takes 47 × 47 and draws 45 × 45; the audio button takes 52 × 52 with its
// 50-point halo and 45-point square; both icons are centred in 18-point frames at their own size.
TEST(ButtonLayout, TheTopRowOfCloseAndAudioButtons) {
    // The padded row is 52 + 32 = 84 high and is centred in 100, hence y = 8. The 47-point close
    // control sits 2.5 points down in the 52-point row, at 26.5. Between the buttons, 358 - 47 -
    // 52 leaves 259, of which two gaps of 8 leave the spacer 243. A 24-point icon in an 18-point
    // frame overhangs by 3 on each side, so it starts at 27.5 rather than 30.5.
    const std::string expected = R"(Padding 16 (0,8 390x84)
  HStack (16,24 358x52)
    CloseButton (16,26.5 47x47)
      Padding 1 (16,26.5 47x47)
        Button (17,27.5 45x45)
          Opacity 1 (17,27.5 45x45)
            ZStack (17,27.5 45x45)
              Frame 45x45 (17,27.5 45x45)
                RoundedRectangle (17,27.5 45x45)
              Frame 18x18 (30.5,41 18x18)
                Image "close" (27.5,38 24x24)
    Spacer (71,50 243x0)
    AudioButton (322,24 52x52)
      Padding 1 (322,24 52x52)
        Button (323,25 50x50)
          Opacity 1 (323,25 50x50)
            ZStack (323,25 50x50)
              Scale x0.8 (323,25 50x50)
                Frame 50x50 (323,25 50x50)
                  RoundedRectangle (323,25 50x50)
              Frame 45x45 (325.5,27.5 45x45)
                RoundedRectangle (325.5,27.5 45x45)
              Frame 18x18 (339,41 18x18)
                Image "volume_high" (336,38 24x24)
)";
    auto row = [] {
        return HStack({CloseButton([] {}), Spacer(),
                       AudioButton(Binding<bool>::constant(true), Binding<bool>::constant(false))})
            .padding();
    };
    TreeHost plain(row(), {390, 100});
    EXPECT_EQ(plain.dump(), expected);
    // The radii are far from the defaults, but they shape what is drawn and not the layout, so the
    // same text must match.
    TreeHost themed(applyTheme(row(), OvrixThemeConfiguration({.smallButtonCornerRadius = 0, .cardCornerRadius = 40})),
                         {390, 100});
    EXPECT_EQ(themed.dump(), expected);
}

TEST(CloseButton, ATapTicksThenActsOnce) {
    // The recorder is shared by the process, so events left by other tests would spoil the counts.
    HapticRecorder::shared().clear();
    auto ticksBeforeAction = std::make_shared<std::vector<std::size_t>>();
    TreeHost host(CloseButton([ticksBeforeAction] { ticksBeforeAction->push_back(HapticRecorder::shared().events().size()); }),
                       {100, 100});
    host.update();
    EXPECT_TRUE(host.tap(host.findName("Button")->frame().center()));
    // One event already existed when the action ran, so the tick comes first. A second tap must
    // add exactly one tick and one call, giving 1 and 2.
    EXPECT_EQ(*ticksBeforeAction, std::vector<std::size_t>{1});
    host.tap(host.findName("Button")->frame().center());
    EXPECT_EQ(*ticksBeforeAction, (std::vector<std::size_t>{1, 2}));
    auto events = HapticRecorder::shared().events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, platform::haptics::HapticKind::selection);
}

// Its background is the theme's background colour at 0.8 of its own alpha, rounded with the small
// button radius; the icon is the primary icon colour at full strength. Without a theme above, the
// environment's default theme.
TEST(CloseButton, DrawsTheThemesBackgroundRadiusAndIconColour) {
    struct Case {
        std::optional<OvrixThemeConfiguration> theme;
        Color background;
        double radius;
        Color icon;
    };
    // The expected fallback colours are taken from the default configuration and resolved for the
    // light scheme, the form in which they are compared with the drawn ones.
    const OvrixThemeConfiguration& fallback = OvrixThemeConfiguration::defaultValue();
    // The background is translucent so that scaling its alpha can be told from replacing it: 0.5 ×
    // 0.8 = 0.4, where a fixed alpha would give 0.8.
    const Color translucent{0.2, 0.4, 0.6, 0.5}, blue{0, 0, 1, 1};
    for (const auto& c : std::vector<Case>{
             {std::nullopt, fallback.backgroundColor().opacity(0.8).resolved(ColorScheme::light), 12,
              fallback.primaryIconColor().resolved(ColorScheme::light)},
             {OvrixThemeConfiguration({.primaryIconColor = blue, .backgroundColor = translucent}), translucent.opacity(0.8),
              12, blue},
             {OvrixThemeConfiguration({.smallButtonCornerRadius = 0}), fallback.backgroundColor().opacity(0.8).resolved(ColorScheme::light),
              0, fallback.primaryIconColor().resolved(ColorScheme::light)},
         }) {
        SCOPED_TRACE(c.radius);
        AnyView button = CloseButton([] {});
        // With no theme in the case the button is hosted bare, so its values must come from the
        // environment's default.
        TreeHost host(c.theme ? applyTheme(button, *c.theme) : button, {100, 100});
        const DisplayList& list = host.record();
        auto fills = itemsOf(list, DisplayItem::Kind::fill);
        // The icon is recorded as an svg item, so the one fill is the background.
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(colorOf(fills[0]), c.background);
        EXPECT_DOUBLE_EQ(colorOf(fills[0]).alpha, c.background.alpha);
        // The path is in the shape's own coordinates and starts at 0, 0 although the button is
        // centred in the 100-point host.
        EXPECT_TRUE(ovrix::testing::samePath(fills[0]->path, Path::roundedRect({0, 0, 45, 45}, c.radius)));
        auto icons = itemsOf(list, DisplayItem::Kind::svg);
        ASSERT_EQ(icons.size(), 1u);
        // A template image is drawn in the given tint, not in the colours of its own file.
        EXPECT_TRUE(icons[0]->templateImage);
        EXPECT_EQ(colorOf(icons[0]), c.icon);
    }
}
