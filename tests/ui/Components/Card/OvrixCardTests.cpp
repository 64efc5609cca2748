/*
 * Checks where OvrixCard lies for its alert and banner styles, how it follows its content, and
 * what it paints. The tests recognise the card by the theme's kCardColor: two compare layout
 * frames found with colorFrame, the last one samples pixels of a rendered bitmap. Nothing is
 * animated, so no clock is needed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Shapes.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"
#include "tests/ui/Components/ContainerTesting.hpp"
#include "ui/Components/Card/OvrixCard.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

TEST(OvrixCard, TakesTheSizeAndPlaceOfItsStyle) {
    // An empty alert is 300x50 and centred: x = (390 - 300) / 2 = 45, y = (844 - 50) / 2 = 397.
    struct Case {
        std::string name;
        OvrixCardStyle style;
        AnyView content;
        Size screen;
        Rect card;  // where the background lies
    };
    // Wider than the alert's 300, so the alert grows to 320, while a banner keeps its 358 and
    // grows only in height.
    const AnyView tall = Rectangle().frame(320, 120);
    const std::vector<Case> cases{
        {"empty alert", OvrixCardStyle::alert, AnyView(), {390, 844}, {45, 397, 300, 50}},
        {"narrow alert", OvrixCardStyle::alert, Rectangle().frame(40, 20), {390, 844}, {45, 397, 300, 50}},
        // 120 and the two spacers' 8: the card is as tall as its content needs, never stretched.
        {"tall alert", OvrixCardStyle::alert, tall, {390, 844}, {35, 354, 320, 136}},
        // Never wider than the window, even below its minimum width.
        {"alert in a narrow window", OvrixCardStyle::alert, AnyView(), {250, 400}, {0, 175, 250, 50}},
        {"top banner", OvrixCardStyle::bannerTop, AnyView(), {390, 844}, {16, 16 + 70, 358, 50}},
        {"bottom banner", OvrixCardStyle::bannerBottom, AnyView(), {390, 844}, {16, 844 - 16 - 50, 358, 50}},
        {"tall bottom banner", OvrixCardStyle::bannerBottom, tall, {390, 844}, {16, 844 - 16 - 136, 358, 136}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeHost host(applyTheme(OvrixCard(c.style, [&] { return c.content; }), containerTheme()), c.screen);
        // colorFrame gives an optional, so a card that is not found compares unequal and fails the
        // case.
        EXPECT_EQ(colorFrame(host, kCardColor), c.card);
    }
}

TEST(OvrixCard, WrapsLongTextInsideANarrowWindow) {
    const std::string words = "Hold the phone upright and step back until your whole body is in the picture";
    TreeHost host(applyTheme(OvrixCard(OvrixCardStyle::alert, [&] { return AnyView(Text(words)); }), containerTheme()),
                       {200, 400});
    const Rect card = *colorFrame(host, kCardColor);
    EXPECT_EQ(card.width(), 200);
    const Rect text = host.findText(words)->frame();
    EXPECT_LE(text.width(), 200);
    EXPECT_GT(text.height(), 40);  // several lines
    // The 16 is the two 8-point spacers around the text; the card's height comes from the wrapped
    // lines, not from its minimum of 50.
    EXPECT_EQ(card.height(), text.height() + 16);
}

TEST(OvrixCard, DrawsTheThemeBackgroundClippedToTheCornerRadiusUnderAWholeBorder) {
    struct Case {
        // With radius 12 the curve leaves the point just outside the corner white; with 0 the
        // square border covers it.
        double radius;
        bool cornerDrawn;
    };
    for (Case c : {Case{12, false}, Case{0, true}}) {
        SCOPED_TRACE(c.radius);
        OvrixThemeConfiguration::Fields fields = containerTheme().fields();
        fields.cardCornerRadius = c.radius;
        // The white layer beneath makes an unpainted pixel read as 255, 255, 255.
        TreeHost host(applyTheme(ZStack({ColorView(Color::white()), OvrixCard(OvrixCardStyle::alert, [] { return AnyView(); })}),
                                      OvrixThemeConfiguration(fields)),
                           {390, 844}, 2);
        const Bitmap frame = host.render();
        // Turns points into pixels at the host's scale of 2: y 396.25 becomes row 792, which
        // covers 396 to 396.5.
        auto at = [&](double x, double y) { return frame.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
        const Pixel middle = at(195, 422);
        EXPECT_EQ(middle.red, 20);
        EXPECT_EQ(middle.green, 40);
        EXPECT_EQ(middle.blue, 200);
        // The card spans 45…345 × 397…447; its border straddles the edge, 1 point out and 1 in.
        const Pixel outsideEdge = at(195, 396.25);
        // Not white, so the clip on the background has not cut away the outer half of the border.
        EXPECT_FALSE(outsideEdge.red == 255 && outsideEdge.green == 255 && outsideEdge.blue == 255);
        const Pixel corner = at(44.25, 396.25);
        const bool white = corner.red == 255 && corner.green == 255 && corner.blue == 255;
        EXPECT_EQ(!white, c.cornerDrawn);
    }
}
