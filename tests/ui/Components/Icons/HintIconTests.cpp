/*
 * Checks the motion and placement of the hint icons. The arrow and camera icons are sampled
 * against the spring curve from springRemaining, the pulsing icon at multiples of its half period,
 * and the placeholder by its layout frame alone. Time moves only through the ManualClock.
 */
#include <gtest/gtest.h>

#include <functional>

#include "IconTesting.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/Image.hpp"
#include "ui/Components/Icons/ArrowIconView.hpp"
#include "ui/Components/Icons/CameraIconView.hpp"
#include "ui/Components/Icons/CameraPlaceholderIcon.hpp"
#include "ui/Components/Other/AnimatedIconView.hpp"
#include "ui/Theme/ImageTokens.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

TEST(HintIcons, TurnOnTheSpringFromTheirStartAngleWhenTheyComeOnScreen) {
    struct Case {
        const char* icon;
        std::function<AnyView()> make;
        double start;
        double end;
    };
    const Case cases[] = {
        {"arrow up", [] { return ArrowIconView(Arrow::up); }, -90, 0},
        {"arrow down", [] { return ArrowIconView(Arrow::down); }, 90, 180},
        {"arrow left", [] { return ArrowIconView(Arrow::left); }, 0, -90},
        {"arrow right", [] { return ArrowIconView(Arrow::right); }, 0, 90},
        {"camera up", [] { return CameraIconView(CameraIconView::Direction::up); }, 90, 0},
        {"camera down", [] { return CameraIconView(CameraIconView::Direction::down); }, -90, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        ManualClock clock;
        TreeHost host(c.make(), {200, 200});
        host.update();
        // The glyph's rotation is the outermost of its transforms.
        auto angle = [&] { return shownDegrees(host, *transforms(host).at(0)); };
        EXPECT_NEAR(angle(), c.start, 1e-9);
        for (double t : {0.1, 0.2, 0.45}) {
            // The listed times are absolute while advance takes a step, so the time already
            // elapsed is subtracted.
            clock.advance(t - clock.elapsed());
            // The remaining share starts at 1 and turns negative on overshoot: at 0.2 s the up
            // arrow, going from -90 to 0, stands near +40.
            EXPECT_NEAR(angle(), c.end + (c.start - c.end) * springRemaining(t), 1e-6) << t << " s";
        }
        clock.advance(2);
        EXPECT_NEAR(angle(), c.end, 1e-9);
    }
    // A quarter turn overshoots by about 40°.
    EXPECT_NEAR(90 * springRemaining(0.2), -40, 2);
}

TEST(HintIcons, TheAnimatedIconPulsesBetweenItsTwoScalesForAsLongAsItIsShown) {
    ManualClock clock;
    TreeHost host(AnimatedIconView(ImageTokens::rotate()), {200, 200});
    auto scale = [&] { return shownScale(host, *transforms(host).at(0)); };
    EXPECT_NEAR(scale(), 1.8, 1e-9);
    // Each 0.75 s ends one leg of the pulse: odd multiples show 2.0, even ones 1.8.
    for (double t : {0.75, 1.5, 2.25, 3.0}) {
        clock.advance(t - clock.elapsed());
        EXPECT_NEAR(scale(), std::lround(t / 0.75) % 2 ? 2.0 : 1.8, 1e-9) << t << " s";
    }
    // After two full cycles the animation is still running, so it does not stop by itself.
    EXPECT_TRUE(host.graph().isAnimating());
}

TEST(HintIcons, TheCameraPlaceholderIsStretchedToItsSizeAndCentred) {
    for (Size size : {Size{390, 844}, Size{300, 200}}) {
        TreeHost host(CameraPlaceholderIcon(), size);
        host.update();
        Node* image = host.findType<Image>();
        ASSERT_NE(image, nullptr);
        // The image stays 100x75 whatever the window; in 300x200 it starts at (100, 62.5).
        EXPECT_EQ(image->frame(), Rect((size.width - 100) / 2, (size.height - 75) / 2, 100, 75));
    }
}
