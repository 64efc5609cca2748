/*
 * Checks the level bar first by its layout, then by its pixels. The layout test compares tree
 * dumps in both test windows and then varies the offered height. The pixel test draws the bar at
 * two pixels per point, sorts sampled points by their distance from the bar's rounded edge, and
 * compares them with colours worked out by Ink and stripe positions worked out by stripeDepth.
 * Both calculations start from the frame that layout gave the bar.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/TreeHost.hpp"
#include "tests/ui/Components/Overlays/OverlayTesting.hpp"
#include "ui/Components/Level/LevelBar.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

TEST(LevelBar, IsFiftyFourPointsHighWhateverHeightIsOfferedAndAsWideAsOffered) {
    // On the phone the safe area runs from y = 47 to 810, so its middle is 428.5: the bar starts
    // 27 above it at 401.5, and the 400-point hatch 200 above it at 228.5, without making the bar
    // any taller.
    expectDumps(LevelBar(LevelState::bad), {
        "LevelBar (0,401.5 390x54)\n"
        "  Frame -x54 (0,401.5 390x54)\n"
        "    ZStack (0,228.5 390x400)\n"
        "      Overlay (0,401.5 390x54)\n"
        "        Frame -x54 (0,401.5 390x54)\n"
        "          RoundedRectangle (0,401.5 390x54)\n"
        "        RoundedRectangle (0,401.5 390x54)\n"
        "      Mask (0,228.5 390x400)\n"
        "        Rotation -45deg (0,228.5 390x400)\n"
        "          Opacity 0.5 (0,228.5 390x400)\n"
        "            Frame -x400 (0,228.5 390x400)\n"
        "              DashShape (0,228.5 390x400)\n"
        "        Frame -x54 (0,401.5 390x54)\n"
        "          RoundedRectangle (0,401.5 390x54)\n",
        "LevelBar (0,93 320x54)\n"
        "  Frame -x54 (0,93 320x54)\n"
        "    ZStack (0,-80 320x400)\n"
        "      Overlay (0,93 320x54)\n"
        "        Frame -x54 (0,93 320x54)\n"
        "          RoundedRectangle (0,93 320x54)\n"
        "        RoundedRectangle (0,93 320x54)\n"
        "      Mask (0,-80 320x400)\n"
        "        Rotation -45deg (0,-80 320x400)\n"
        "          Opacity 0.5 (0,-80 320x400)\n"
        "            Frame -x400 (0,-80 320x400)\n"
        "              DashShape (0,-80 320x400)\n"
        "        Frame -x54 (0,93 320x54)\n"
        "          RoundedRectangle (0,93 320x54)\n",
    });
    // Less than, exactly and more than the bar's own height: 10 must not squeeze it and 300 must
    // not stretch it.
    for (double offered : {10.0, 54.0, 300.0}) {
        TreeHost host(LevelBar(LevelState::good).frame(250, offered), {390, 844});
        EXPECT_EQ(host.findType<LevelBar>()->frame().size, (Size{250, 54})) << offered;
    }
}

// The bar's colour inside its outline, white stripes at 15 % over it only inside the fill, slanting
// up to the right when good and down when bad, and nothing outside the outline although the hatch
// is 400 points high.
TEST(LevelBar, StripesItsColourOnlyInsideTheFillSlantingWithTheState) {
    struct Case {
        LevelState state;
        Color color;
        double degrees;
    };
    const Case cases[] = {{LevelState::good, kSuccess, 45}, {LevelState::bad, kError, -45}};
    const double scale = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        TreeHost host(applyTheme(LevelBar(c.state).frame(300, 54), overlayTheme()), {340, 400}, scale);
        const Bitmap frame = host.render();
        const Rect bar = host.findType<LevelBar>()->frame();
        // Centred in the window: (340 - 300) / 2 = 20 and (400 - 54) / 2 = 173. Every sample below
        // is measured from this rectangle, so a wrong one ends the test here.
        ASSERT_EQ(bar, (Rect{20, 173, 300, 54}));
        const Pixel plain = Ink{}.under(c.color, 1).alone();
        // For the good bar, 85 % of (0,160,60) plus 15 % of white comes to about (38,174,89).
        const Pixel striped = Ink{}.under(c.color, 1).under(Color::white(), 0.15).alone();
        int stripes = 0, gaps = 0;
        for (int py = 0; py < frame.pixelHeight(); py += 2) {
            for (int px = 0; px < frame.pixelWidth(); px += 2) {
                const Point p{(px + 0.5) / scale, (py + 0.5) / scale};
                // Distances that match no branch below, such as 0 or 1, are left unchecked,
                // because antialiasing may mix colours near an edge.
                const double beyond = outside(p, bar, 8);
                const Pixel shown = frame.pixel(px, py);
                if (beyond > 1.5) {
                    ASSERT_EQ(shown.alpha, 0) << p.x << "," << p.y;
                } else if (beyond > 0.3 && beyond < 0.7) {
                    ASSERT_TRUE(near(shown, plain)) << p.x << "," << p.y << " outline " << describe(shown);
                } else if (beyond < -0.6) {
                    // The bar's centre lies 150 points from its left edge, and 150 mod 24 = 6, so
                    // it is 6 points deep in a stripe at either slant.
                    const double depth = stripeDepth(p, bar.minX(), bar.center(), c.degrees);
                    if (std::abs(depth) < 0.6) continue;
                    ASSERT_TRUE(near(shown, depth > 0 ? striped : plain)) << p.x << "," << p.y << " " << describe(shown);
                    ++(depth > 0 ? stripes : gaps);
                }
            }
        }
        // Guards against a loop that passes because it compared almost nothing inside the fill.
        EXPECT_GT(stripes, 1000);
        EXPECT_GT(gaps, 1000);
    }
}
