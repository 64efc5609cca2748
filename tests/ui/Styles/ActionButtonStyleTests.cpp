#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/haptics/HapticRecorder.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"
#include "tests/ui/Theme/ThemeTesting.hpp"
#include "ui/Styles/PrimaryActionButtonStyle.hpp"
#include "ui/Styles/SecondaryActionButtonStyle.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

using namespace platform;
using namespace ovrix;
using ovrix::testing::colorOf;
using ovrix::testing::itemsOf;

namespace {

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1}, kYellow{1, 1, 0, 1}, kCyan{0, 1, 1, 1},
    kMagenta{1, 0, 1, 1};

// Every colour the styles read is one of its own.
OvrixThemeConfiguration distinctTheme() {
    return OvrixThemeConfiguration({.primaryColor = kRed,
                                    .secondaryColor = kBlue,
                                    .disabledColor = kGreen,
                                    .shaddowColor = kMagenta,
                                    .disabledTextColor = kCyan,
                                    .buttonTextColor = kYellow,
                                    .smallButtonCornerRadius = 30});
}

enum class Style { primary, secondary };

AnyView styled(Style style, AnyView button) {
    return style == Style::primary ? button.buttonStyle(PrimaryActionButtonStyle())
                                   : button.buttonStyle(SecondaryActionButtonStyle());
}

// What a styled button shows: its background, its text colour, its press scale and shadow radius.
struct Look {
    Color background;
    Color text;
    double scale;
    double shadowRadius;
};

Look lookOf(TreeHost& host) {
    const DisplayList& list = host.record();
    auto shadows = itemsOf(list, DisplayItem::Kind::pushShadow);
    Node* scale = host.findName("Scale");
    return {colorOf(itemsOf(list, DisplayItem::Kind::fill).at(0)), colorOf(itemsOf(list, DisplayItem::Kind::text).at(0)),
            scale ? host.graph().animations().presentedValues(*scale).at(1) : -1, shadows.empty() ? -1 : shadows[0]->radius};
}

void expectLook(const Look& seen, const Look& expected) {
    EXPECT_EQ(seen.background, expected.background);
    EXPECT_EQ(seen.text, expected.text);
    EXPECT_DOUBLE_EQ(seen.scale, expected.scale);
    EXPECT_EQ(seen.shadowRadius, expected.shadowRadius);
}

}  // namespace

// Through the host's touches: the look at rest and while pressed, the press shrink and its
// release under the 0.1 s ease-out, one action per tap and no haptic from the style.
TEST(ActionButtonStyles, PressedAndRestingLooksThroughTouches) {
    struct Case {
        Style style;
        Look resting, pressed;
    };
    for (const auto& c : std::vector<Case>{
             {Style::primary, {kRed, kYellow, 1, 2}, {kRed.opacity(0.5), kYellow, 0.9, 2}},
             {Style::secondary, {kBlue.opacity(0.1), kBlue, 1, 2}, {kBlue.opacity(0.05), kBlue, 0.9, 2}},
         }) {
        SCOPED_TRACE(c.style == Style::primary ? "primary" : "secondary");
        ManualClock clock;
        platform::haptics::HapticRecorder::shared().clear();
        auto taps = std::make_shared<int>(0);
        TreeHost host(applyTheme(VStack({styled(c.style, Button("Go", [taps] { ++*taps; }))}).frame(300, 200),
                                      distinctTheme()),
                           {300, 200});
        host.update();
        expectLook(lookOf(host), c.resting);

        const Point centre = host.findName("Button")->frame().center();
        host.touchDown(centre);
        clock.advance(0.2);
        expectLook(lookOf(host), c.pressed);

        host.touchUp(centre);
        clock.advance(0.05);  // half-way through the release: growing back, background still turning
        Look releasing = lookOf(host);
        EXPECT_GT(releasing.scale, 0.9);
        EXPECT_LT(releasing.scale, 1);
        EXPECT_NE(releasing.background, c.resting.background);
        clock.advance(0.1);
        expectLook(lookOf(host), c.resting);
        EXPECT_EQ(*taps, 1);
        EXPECT_TRUE(platform::haptics::HapticRecorder::shared().events().empty());
    }
}

// The enabled test comes first: a disabled button (here through a disabled ancestor) shows the
// disabled colours and no shadow whatever the pressed flag says; only the scale follows the flag.
TEST(ActionButtonStyles, DisabledLookWinsOverThePressedFlag) {
    auto label = Text("Go");
    for (bool pressed : {false, true}) {
        SCOPED_TRACE(pressed);
        const Look disabled{kGreen, kCyan, pressed ? 0.9 : 1, 0};
        for (AnyView body : {AnyView(PrimaryActionButtonStyle::StyledButton({label, pressed})),
                             AnyView(SecondaryActionButtonStyle::StyledButton({label, pressed}))}) {
            TreeHost host(applyTheme(VStack({body}).disabled(true), distinctTheme()), {300, 200});
            host.update();
            expectLook(lookOf(host), disabled);
        }
    }
    // Through touches a disabled button does not even press, and does not act.
    auto taps = std::make_shared<int>(0);
    TreeHost host(applyTheme(VStack({Button("Go", [taps] { ++*taps; }).buttonStyle(PrimaryActionButtonStyle())})
                                      .disabled(true),
                                  distinctTheme()),
                       {300, 200});
    host.update();
    host.tap(host.findName("Button")->frame().center());
    EXPECT_EQ(*taps, 0);
    expectLook(lookOf(host), {kGreen, kCyan, 1, 0});
}

// The primary bar takes the whole width offered, 40 points taller than its label; the secondary
// button hugs its label with 10 points all round. Both round with the primary button radius only.
TEST(ActionButtonStyles, PrimaryFillsTheWidthAndSecondaryHugsItsLabel) {
    for (Style style : {Style::primary, Style::secondary}) {
        SCOPED_TRACE(style == Style::primary ? "primary" : "secondary");
        TreeHost host(applyTheme(VStack({styled(style, Button("Continue", [] {}))}).frame(300, 200),
                                      distinctTheme()),
                           {300, 200});
        host.update();
        const Rect button = host.findName("Button")->frame();
        const Rect label = host.findText("Continue")->frame();
        if (style == Style::primary) {
            EXPECT_EQ(button.width(), 300);
            EXPECT_DOUBLE_EQ(button.height(), label.height() + 40);
        } else {
            EXPECT_DOUBLE_EQ(button.width(), label.width() + 20);
            EXPECT_DOUBLE_EQ(button.height(), label.height() + 20);
        }
        EXPECT_EQ(button.center(), label.center());
        // The rounded clip (the shadow's layer has a clip of its own, larger).
        const Path rounded = Path::roundedRect(button, 12, CornerStyle::continuous);
        int found = 0;
        for (const DisplayItem* clip : itemsOf(host.record(), DisplayItem::Kind::pushClip)) found += ovrix::testing::samePath(clip->path, rounded);
        EXPECT_EQ(found, 1);
    }
    // A zero radius gives square corners.
    OvrixThemeConfiguration square = distinctTheme();
    square.setPrimaryButtonCornerRadius(0);
    TreeHost host(applyTheme(Button("Go", [] {}).buttonStyle(PrimaryActionButtonStyle()).frame(300, 60), square),
                       {300, 60});
    host.update();
    const Rect button = host.findName("Button")->frame();
    int found = 0;
    for (const DisplayItem* clip : itemsOf(host.record(), DisplayItem::Kind::pushClip)) found += ovrix::testing::samePath(clip->path, Path::roundedRect(button, 0));
    EXPECT_EQ(found, 1);
}
