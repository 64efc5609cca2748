/*
 * Checks the view finder mark from its bracket path up to its final pixels. The path is compared
 * element by element for several rectangles, then the composed view's layout is compared as a dump
 * in two window sizes. Last, the mark is drawn over black at double scale and sampled at spots
 * just inside and just outside its edges. The layout numbers explain the sampled spots, so a
 * change to a bar, disc or bracket size has to be carried through both tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Primitives.hpp"
#include "platform/ui/TreeHost.hpp"
#include "tests/ui/Components/Overlays/OverlayTesting.hpp"
#include "ui/Components/Overlays/ViewFinder.hpp"
#include "ui/Components/Overlays/ViewFinderShape.hpp"

using namespace platform;
using namespace ovrix;
using namespace ovrix::testing;

TEST(ViewFinderShape, PutsEightOpenArmsOf35PointsAtTheCornersFromTheShapesOwnOrigin) {
    using Arms = std::vector<std::pair<Point, Point>>;
    struct Case {
        Rect rect;
        Arms arms;
    };
    // Each corner gives its vertical arm and then its horizontal one. Direction counts in the
    // comparison: the right-hand horizontal arms start inside and run out to the corner, from 300
    // - 35 = 265 to 300, while the other arms start at their corner.
    const Arms tall{{{0, 0}, {0, 35}},       {{0, 0}, {35, 0}},       {{300, 0}, {300, 35}},     {{265, 0}, {300, 0}},
                    {{0, 500}, {0, 465}},    {{0, 500}, {35, 500}},   {{300, 500}, {300, 465}}, {{265, 500}, {300, 500}}};
    const Case cases[] = {
        {{0, 0, 300, 500}, tall},
        {{40, -12, 300, 500}, tall},  // the rectangle's origin is not added
        {{0, 0, 125, 125},
         {{{0, 0}, {0, 35}}, {{0, 0}, {35, 0}}, {{125, 0}, {125, 35}}, {{90, 0}, {125, 0}},
          {{0, 125}, {0, 90}}, {{0, 125}, {35, 125}}, {{125, 125}, {125, 90}}, {{90, 125}, {125, 125}}}},
        {{0, 0, 0, 0},  // a plus sign of 35-point arms about the origin
         {{{0, 0}, {0, 35}}, {{0, 0}, {35, 0}}, {{0, 0}, {0, 35}}, {{-35, 0}, {0, 0}},
          {{0, 0}, {0, -35}}, {{0, 0}, {35, 0}}, {{0, 0}, {0, -35}}, {{-35, 0}, {0, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rect.minX() << "," << c.rect.minY() << " " << c.rect.width() << "x"
                                          << c.rect.height());
        const Path path = ViewFinderShape().path(c.rect);
        const auto& elements = path.elements();
        // Eight arms of one move and one line each. This must stop the test on a mismatch, since
        // the loop below indexes up to element 15.
        ASSERT_EQ(elements.size(), 16u);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(elements[2 * i].kind, Path::ElementKind::move);
            EXPECT_EQ(elements[2 * i + 1].kind, Path::ElementKind::line);
            EXPECT_EQ(elements[2 * i].points[0], c.arms[i].first) << "arm " << i;
            EXPECT_EQ(elements[2 * i + 1].points[0], c.arms[i].second) << "arm " << i;
        }
    }
}

TEST(ViewFinder, CentresItsMarkInTheSpaceOfferedWithTheVerticalBarThroughTheSafeAreas) {
    // Within the safe area the middle is at y = 47 + 763 / 2 = 428.5, so the 8-point horizontal
    // bar starts at 424.5 and the 125-point square at 366. The vertical bar alone leaves the safe
    // area and spans 0 to 844. Its x is 195 - 4 = 191.
    expectDumps(ViewFinder(), {
        "ViewFinder (0,47 390x763)\n"
        "  Opacity 0.8 (0,47 390x763)\n"
        "    CompositingGroup (0,47 390x763)\n"
        "      ZStack (0,47 390x763)\n"
        "        Frame -x8 (0,424.5 390x8)\n"
        "          Rectangle (0,424.5 390x8)\n"
        "        IgnoresSafeArea (191,0 8x844)\n"
        "          Frame 8x- (191,0 8x844)\n"
        "            Rectangle (191,0 8x844)\n"
        "        Frame 75x75 (157.5,391 75x75)\n"
        "          Circle (157.5,391 75x75)\n"
        "        Frame 125x125 (132.5,366 125x125)\n"
        "          ViewFinderShape (132.5,366 125x125)\n",
        "ViewFinder (0,0 320x240)\n"
        "  Opacity 0.8 (0,0 320x240)\n"
        "    CompositingGroup (0,0 320x240)\n"
        "      ZStack (0,0 320x240)\n"
        "        Frame -x8 (0,116 320x8)\n"
        "          Rectangle (0,116 320x8)\n"
        "        IgnoresSafeArea (156,0 8x240)\n"
        "          Frame 8x- (156,0 8x240)\n"
        "            Rectangle (156,0 8x240)\n"
        "        Frame 75x75 (122.5,82.5 75x75)\n"
        "          Circle (122.5,82.5 75x75)\n"
        "        Frame 125x125 (97.5,57.5 125x125)\n"
        "          ViewFinderShape (97.5,57.5 125x125)\n",
    });
}

// With an opaque colour the mark is one flat shape at 80 %: where bars, disc and brackets overlap it is
// no denser than a lone bar; the brackets' round-capped ink reaches 4 points past their square.
TEST(ViewFinder, IsOneFlatShapeAtEightyPercentWhateverOverlaps) {
    const TestWindow& phone = kWindows[0];
    // The black backdrop ignores the safe area too, so the parts of the vertical bar beyond the
    // insets are also blended with a known colour.
    TreeHost host(applyTheme(ZStack({ColorView(Color::black()).ignoresSafeArea(), ViewFinder()}), overlayTheme()),
                       phone.size, 2, phone.safeArea);
    const Bitmap frame = host.render();
    // One layer of the background colour at 80 % over black. Were the parts blended one by one, an
    // overlap would come out denser than this and fail.
    const Pixel ink = Ink{}.under(kBackground, 0.8).over({0, 0, 0, 255});
    const Pixel black{0, 0, 0, 255};
    // The centre of the safe area, not of the window: the insets of 47 and 34 put it at 428.5
    // instead of 422.
    const double cx = 195, cy = 428.5;
    // Takes points and gives the pixel at double scale, rounding down. A y of 432.3 reads row 864,
    // the last one of the horizontal bar, and 432.7 reads row 865, the first one below it.
    auto at = [&](double x, double y) { return frame.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
    struct Spot {
        std::string what;
        double x, y;
        bool inked;
    };
    // The offsets straddle the edges. Bars and bracket strokes reach 4 points from their centre
    // line, so 3.8 is inked and 4.2 is not. At the corner, 3.2 both ways is about 4.5 points along
    // the diagonal, beyond the round cap, though a square corner would cover it. The top arm ends
    // at -62.5 + 35 = -27.5 and its cap at -23.5, which lies between the two cap spots. The disc's
    // radius is 37.5, and the spot at (25, -20) is about 32 from the centre.
    const Spot spots[] = {
        {"centre: both bars and the disc", cx, cy, true},
        {"horizontal bar alone", 10, cy + 3.8, true},
        {"below the horizontal bar", 10, cy + 4.2, false},
        {"vertical bar in the status bar's strip", cx - 3.8, 2, true},
        {"vertical bar over the home indicator", cx + 3.8, 843, true},
        {"disc alone", cx + 25, cy - 20, true},
        {"between disc and bracket", cx + 45, cy - 45, false},
        {"top-left bracket's corner", cx - 62.5, cy - 62.5, true},
        {"outside that corner's round cap", cx - 62.5 - 3.2, cy - 62.5 - 3.2, false},
        {"left arm, 4 points out of the square", cx - 66.3, cy - 40, true},
        {"left arm, past its stroke", cx - 66.7, cy - 40, false},
        {"top arm's round cap", cx - 24.5, cy - 62.5, true},
        {"past the top arm's cap", cx - 23.3, cy - 62.5, false},
        {"bottom-right bracket's corner", cx + 62.5, cy + 62.5, true},
    };
    for (const auto& spot : spots) {
        SCOPED_TRACE(spot.what);
        const Pixel shown = at(spot.x, spot.y);
        EXPECT_TRUE(near(shown, spot.inked ? ink : black, 1)) << describe(shown);
    }
}
