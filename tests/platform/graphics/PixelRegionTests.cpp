// Regions of pixels checked pixel by pixel: what a list of rectangles covers is worked out on a grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/PixelRegion.hpp"

using namespace platform;

namespace {

// Side of the square grid in pixels. Rectangles are counted only within it, so a case must fit
// inside 64 × 64 to be checked in full.
constexpr int kGrid = 64;

// How many of the rectangles hold each pixel of the grid.
std::vector<int> coverage(const std::vector<PixelRect>& rects) {
    // Row by row, pixel (x, y) at y * kGrid + x. Counts rather than flags, so that an overlap
    // shows as 2.
    std::vector<int> count(kGrid * kGrid, 0);
    for (const PixelRect& r : rects) {
        for (int y = std::max(r.y0, 0); y < std::min(r.y1, kGrid); ++y) {
            for (int x = std::max(r.x0, 0); x < std::min(r.x1, kGrid); ++x) ++count[y * kGrid + x];
        }
    }
    return count;
}

// Each pixel of the grid held at most once: 1 where `wanted` holds it, 0 elsewhere.
::testing::AssertionResult coverOnceWhere(const std::vector<PixelRect>& rects, const std::vector<bool>& wanted) {
    const std::vector<int> count = coverage(rects);
    for (int i = 0; i < kGrid * kGrid; ++i) {
        // Both errors fail here: a gap counts 0 where 1 is wanted, an overlap counts 2. The index
        // turns back into a pixel for the message: 130 is (2, 2).
        if (count[i] != (wanted[i] ? 1 : 0)) {
            return ::testing::AssertionFailure() << "pixel (" << i % kGrid << ", " << i / kGrid << ") held " << count[i] << " times";
        }
    }
    return ::testing::AssertionSuccess();
}

// The union of the rectangles as one flag per pixel; unlike coverOnceWhere, it accepts overlaps,
// so it can describe raw input.
std::vector<bool> anyOf(const std::vector<PixelRect>& rects) {
    std::vector<bool> held;
    for (int c : coverage(rects)) held.push_back(c > 0);
    return held;
}

}  // namespace

TEST(PixelRegion, WithoutLeavesWhatTheCutMisses) {
    struct Case {
        const char* name;
        std::vector<PixelRect> rects;
        PixelRect cut;
        std::size_t left;  // rectangles
    };
    // A hole leaves four strips round it. The cut across an edge takes a corner, and the L that
    // remains needs two rectangles. The one that misses starts at x = 40, just where the rectangle
    // ends, so they share no pixel. The last takes a corner off each rectangle: 2 + 2 = 4.
    const std::vector<Case> cases = {
        {"a hole in the middle", {{4, 4, 40, 30}}, {10, 12, 20, 18}, 4},
        {"across an edge", {{4, 4, 40, 30}}, {30, 0, 50, 10}, 2},
        {"missing it", {{4, 4, 40, 30}}, {40, 4, 50, 30}, 1},
        {"over all of it", {{4, 4, 40, 30}}, {0, 0, 64, 64}, 0},
        {"through two rectangles", {{0, 0, 20, 20}, {30, 30, 60, 60}}, {10, 10, 40, 40}, 4},
    };
    for (const Case& c : cases) {
        const std::vector<PixelRect> left = PixelRegion::without(c.rects, c.cut);
        std::vector<bool> wanted = anyOf(c.rects);
        const std::vector<bool> cut = anyOf({c.cut});
        // The expected pixels come from the grid alone, not from the rectangle splitting under
        // test.
        for (std::size_t i = 0; i < wanted.size(); ++i) wanted[i] = wanted[i] && !cut[i];
        EXPECT_TRUE(coverOnceWhere(left, wanted)) << c.name;
        // The right pixels could still be cut into needless pieces; the count rules that out.
        EXPECT_EQ(left.size(), c.left) << c.name;
    }
}

TEST(PixelRegion, ApartCoversTheRectanglesOnceEach) {
    struct Case {
        const char* name;
        std::vector<PixelRect> rects;
        std::size_t most;
        std::size_t apart;  // rectangles; 0: more than `most`
    };
    // The dot lies within the larger square, so one rectangle is enough, although the dot is
    // listed first. In the cross one bar stays whole and the other is left in two pieces: 3, which
    // is past a most of 2 and gives an empty list.
    const std::vector<Case> cases = {
        {"a ring round a dot", {{20, 20, 24, 24}, {10, 10, 34, 34}}, 8, 1},
        {"a cross of two bars", {{0, 28, 64, 36}, {28, 0, 36, 64}}, 8, 3},
        {"the cross past the most", {{0, 28, 64, 36}, {28, 0, 36, 64}}, 2, 0},
        {"far apart", {{0, 0, 8, 8}, {50, 50, 60, 60}, {0, 50, 8, 60}}, 8, 3},
        {"overlapping corners", {{0, 0, 30, 30}, {20, 20, 50, 50}}, 8, 3},
    };
    for (const Case& c : cases) {
        const std::vector<PixelRect> apart = PixelRegion::apart(c.rects, c.most);
        EXPECT_EQ(apart.size(), c.apart) << c.name;
        // An empty list means too many rectangles, not an empty region, so its coverage is not
        // compared; the size check above has already caught an unexpected one.
        if (!apart.empty()) {
            EXPECT_TRUE(coverOnceWhere(apart, anyOf(c.rects))) << c.name;
        }
    }
}

// Checks that what is returned is covered, ordered and at most three rectangles; it doesn't ask
// for the largest possible ones, nor that they be apart.
TEST(PixelRegion, WholePixelsInsideAreCoveredWhole) {
    Path triangle;
    triangle.addLines({{4, 60}, {32, 2.5}, {61.5, 58}});
    triangle.closeSubpath();
    struct Case {
        const char* name;
        Path outline;
        bool any;
    };
    // The thin ellipse does hold whole pixels along its middle, yet an empty list is expected for
    // it: empty doesn't mean that no pixel is covered.
    const std::vector<Case> cases = {
        {"a circle", Path::ellipse(Rect(3.5, 5.25, 50, 50)), true},
        {"a wide ellipse", Path::ellipse(Rect(2, 20, 60, 20)), true},
        {"a rounded rectangle", Path::roundedRect(Rect(4.5, 4.5, 55, 40), 12), true},
        {"a triangle", triangle, true},
        {"too thin", Path::ellipse(Rect(10, 10, 4, 30)), false},
    };
    for (const Case& c : cases) {
        const std::vector<PixelRect> inside = PixelRegion::wholePixelsInside(c.outline);
        EXPECT_EQ(!inside.empty(), c.any) << c.name;
        EXPECT_LE(inside.size(), 3u) << c.name;
        Canvas canvas(kGrid, kGrid);
        // Opaque black makes alpha the coverage itself: a pixel the outline only partly covers
        // stays below 255.
        canvas.fill(c.outline, Color(0, 0, 0, 1));
        const Bitmap drawn = canvas.makeBitmap();
        for (std::size_t k = 0; k < inside.size(); ++k) {
            const PixelRect& r = inside[k];
            EXPECT_FALSE(r.isEmpty()) << c.name;
            if (k > 0) {
                EXPECT_LE(r.area(), inside[k - 1].area()) << c.name << ": the largest first";
            }
            for (int y = r.y0; y < r.y1; ++y) {
                // An assertion, so the first bad pixel ends the test instead of each one being
                // reported.
                for (int x = r.x0; x < r.x1; ++x) ASSERT_EQ(drawn.pixel(x, y).alpha, 255) << c.name << " at " << x << ", " << y;
            }
        }
    }
}
