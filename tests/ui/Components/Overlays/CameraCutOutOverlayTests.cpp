/*
 * Checks the camera overlay's geometry through tree dumps, then its drawing over a known picture.
 * The drawing test recomputes the window's rectangle and the hatch's position from the window size
 * and top inset alone, so it has to agree with the layout in the dumps. Each sampled pixel is then
 * sorted by its distance from the window's rounded edge: inside, it must equal the picture;
 * outside, it must match an Ink built up in drawing order, tint first and stripe second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/TreeHost.hpp"
#include "tests/ui/Components/Overlays/OverlayTesting.hpp"
#include "ui/Components/Overlays/CameraCutOutOverlay.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

TEST(CameraCutOutOverlay, ReachesOverTheBottomSafeAreaWithTheWindowInsetAndTheStripesSquareOnTheHeight) {
    // The phone's overlay area is 844 - 47 = 797 high, and the hatch is a square of twice that,
    // 1594, about the same centre. The half side of 797 exceeds the 486 or so from the centre to
    // the farthest corner of the screen, so the turned square still covers it, status bar
    // included.
    expectDumps(CameraCutOutOverlay(CutoutColor::green), {
        "CameraCutOutOverlay (0,47 390x763)\n"
        "  CompositingGroup (0,47 390x763)\n"
        "    IgnoresSafeArea (0,47 390x797)\n"
        "      GeometryReader (0,47 390x797)\n"
        "        ZStack (0,47 390x797)\n"
        "          Branch0 (0,0 0x0)\n"
        "          Branch1 (0,0 390x844)\n"
        "            IgnoresSafeArea (0,0 390x844)\n"
        "              Color rgba(0,0.627,0.235,0.95) (0,0 390x844)\n"
        "          Branch0 (0,0 0x0)\n"
        "          Branch1 (0,47 390x797)\n"
        "            Frame 390x797 (0,47 390x797)\n"
        "              Rotation 45deg (-602,-351.5 1594x1594)\n"
        "                HStack (-602,-351.5 1594x1594)\n"
        "                  Opacity 0.5 (-602,-351.5 1594x1594)\n"
        "                    Frame 1594x1594 (-602,-351.5 1594x1594)\n"
        "                      DashShape (-602,-351.5 1594x1594)\n"
        "          BlendMode (0,47 390x797)\n"
        "            Padding 0,0,30,0 (0,47 390x797)\n"
        "              Padding 20 (0,47 390x767)\n"
        "                RoundedRectangle (20,67 350x727)\n",
        "CameraCutOutOverlay (0,0 320x240)\n"
        "  CompositingGroup (0,0 320x240)\n"
        "    IgnoresSafeArea (0,0 320x240)\n"
        "      GeometryReader (0,0 320x240)\n"
        "        ZStack (0,0 320x240)\n"
        "          Branch0 (0,0 0x0)\n"
        "          Branch1 (0,0 320x240)\n"
        "            IgnoresSafeArea (0,0 320x240)\n"
        "              Color rgba(0,0.627,0.235,0.95) (0,0 320x240)\n"
        "          Branch0 (0,0 0x0)\n"
        "          Branch1 (0,0 320x240)\n"
        "            Frame 320x240 (0,0 320x240)\n"
        "              Rotation 45deg (-80,-120 480x480)\n"
        "                HStack (-80,-120 480x480)\n"
        "                  Opacity 0.5 (-80,-120 480x480)\n"
        "                    Frame 480x480 (-80,-120 480x480)\n"
        "                      DashShape (-80,-120 480x480)\n"
        "          BlendMode (0,0 320x240)\n"
        "            Padding 0,0,30,0 (0,0 320x240)\n"
        "              Padding 20 (0,0 320x210)\n"
        "                RoundedRectangle (20,20 280x170)\n",
    });
}

// Every few pixels of the window: through the window, the picture beneath exactly as it is; on the
// veil, the look's tint over it and, for green and red, white stripes at 12.5 % slanting its way.
TEST(CameraCutOutOverlay, ShowsWhatLiesBeneathThroughTheWindowAndVeilsEverythingElse) {
    struct Look {
        CutoutColor color;
        Color tint;
        double opacity;
        // Empty for a look without stripes, which then skips the stripe checks.
        std::optional<double> stripeDegrees;
    };
    const Look looks[] = {{CutoutColor::black, kIcon, 0.25, std::nullopt},
                          {CutoutColor::green, kSuccess, 0.95, 45.0},
                          {CutoutColor::red, kError, 0.95, -45.0}};
    for (const auto& window : kWindows) {
        const double w = window.size.width;
        const double h = window.size.height;
        const double top = window.safeArea.top;
        // Margins of 20 on each side and 30 more at the bottom: on the phone this gives (20,67
        // 350x727), as in the dump.
        const Rect hole{20, top + 20, w - 40, h - top - 70};
        // The middle of the area below the top inset, not of the whole screen: (195, 445.5) on the
        // phone. The hatch turns about this point.
        const Point centre{w / 2, (top + h) / 2};
        // The same pattern that overPattern lays beneath the overlay, so at scale 1 pixel (x, y)
        // of one belongs to pixel (x, y) of the other.
        const Bitmap under = pattern(static_cast<int>(w), static_cast<int>(h));
        for (const auto& look : looks) {
            SCOPED_TRACE(window.name + ", look " + std::to_string(static_cast<int>(look.color)));
            TreeHost host(applyTheme(overPattern(CameraCutOutOverlay(look.color), window.size), overlayTheme()),
                               window.size, 1, window.safeArea);
            const Bitmap frame = host.render();
            int through = 0, veiled = 0, striped = 0;
            for (int y = 0; y < static_cast<int>(h); y += 3) {
                for (int x = 0; x < static_cast<int>(w); x += 3) {
                    const Point p{x + 0.5, y + 0.5};
                    const double beyond = outside(p, hole, 18);
                    const Pixel shown = frame.pixel(x, y);
                    if (beyond < -1) {
                        // Compared exactly, without the tolerance of near: even a faint remainder
                        // of tint in the window would fail.
                        ASSERT_EQ(shown, under.pixel(x, y)) << x << "," << y;
                        ++through;
                        continue;
                    }
                    if (beyond < 1) continue;  // the window's antialiased edge
                    // The tint has to go in before the white, since under puts each new colour on
                    // top of the ink so far.
                    Ink ink = Ink{}.under(look.tint, look.opacity);
                    if (look.stripeDegrees) {
                        // The second argument is the hatch's left edge before the turn: 195 - 797
                        // = -602 on the phone.
                        const double depth = stripeDepth(p, centre.x - (h - top), centre, *look.stripeDegrees);
                        if (std::abs(depth) < 1) continue;  // a stripe's antialiased edge
                        if (depth > 0) {
                            // Over a 95 % tint the ink's alpha becomes 0.125 + 0.95 * 0.875 =
                            // 0.95625, so a little of the picture still shows through a stripe.
                            ink = ink.under(Color::white(), 0.125);
                            ++striped;
                        }
                    }
                    ASSERT_TRUE(near(shown, ink.over(under.pixel(x, y)))) << x << "," << y << ": " << describe(shown);
                    ++veiled;
                }
            }
            EXPECT_GT(through, 0);
            EXPECT_GT(veiled, 0);
            if (look.stripeDegrees) {
                // Stripes and gaps are equally wide, so about half of the veiled samples should be
                // striped; a quarter leaves room for uneven sampling.
                EXPECT_GT(striped, veiled / 4);
            }
            // The tint covers the status bar's strip too, and the window's rounded corner.
            EXPECT_NE(frame.pixel(static_cast<int>(w / 2), 0), under.pixel(static_cast<int>(w / 2), 0));
            // With a corner radius of 18, this pixel at the corner of the window's box lies about
            // 6.7 points outside the curve and is tinted.
            EXPECT_NE(frame.pixel(20, static_cast<int>(top) + 20), under.pixel(20, static_cast<int>(top) + 20));
            // Seven pixels further in both ways, the point lies about 3.2 points inside the curve,
            // so the picture shows unchanged.
            EXPECT_EQ(frame.pixel(27, static_cast<int>(top) + 27), under.pixel(27, static_cast<int>(top) + 27));
        }
    }
}
