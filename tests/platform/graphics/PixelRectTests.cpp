/*
 * Checks the arithmetic of pixel rectangles, whose x1 and y1 lie one past the last pixel, against
 * results worked out by hand. First fractional rectangles are rounded outwards, then whole ones
 * are intersected, joined and measured.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/graphics/PixelRect.hpp"

using namespace platform;

TEST(PixelRect, CoveringTakesEveryPixelTouched) {
    struct Case {
        const char* name;
        Rect pixels;
        PixelRect expected;
    };
    // Low edges round down and high edges up: 2.5 to 3.5 across takes pixels 2 and 3, so x runs
    // from 2 to 4. A huge finite edge is limited alone, while one non-finite component widens all
    // four. Limits of half the int range keep x1 - x0 within an int.
    const Case cases[] = {
        {"whole pixels", Rect(2, 3, 4, 5), {2, 3, 6, 8}},
        {"parts of pixels", Rect(2.5, 3.25, 1, 0.5), {2, 3, 4, 4}},
        {"negative size", Rect(6, 8, -4, -5), {2, 3, 6, 8}},
        {"left of the origin", Rect(-1.5, -0.5, 1, 1), {-2, -1, 0, 1}},
        {"beyond the integers", Rect(-1e12, 0, 2e12, 1), {INT_MIN / 2, 0, INT_MAX / 2, 1}},
        {"not finite", Rect(0, 0, INFINITY, 1), {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2}},
        {"not a number", Rect(NAN, 0, 1, 1), {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(PixelRect::covering(c.pixels), c.expected) << c.name;
}

TEST(PixelRect, EmptyRectanglesAreNoPixels) {
    // `none` is empty through its width alone: 7 to 7 across, though 2 high.
    const PixelRect a{0, 0, 10, 10}, b{5, 5, 15, 20}, apart{20, 0, 30, 10}, none{7, 7, 7, 9};
    EXPECT_EQ(a.intersection(b), (PixelRect{5, 5, 10, 10}));
    EXPECT_EQ(a.intersection(apart), PixelRect{});  // every empty one is the same
    EXPECT_FALSE(a.intersects(apart));
    EXPECT_EQ(a.unionWith(b), (PixelRect{0, 0, 15, 20}));
    EXPECT_EQ(a.unionWith(none), a);
    EXPECT_EQ(none.unionWith(b), b);
    EXPECT_TRUE(a.contains(none));
    EXPECT_FALSE(a.contains(b));
    EXPECT_EQ(none.area(), 0);
    EXPECT_EQ(b.area(), 150);
    EXPECT_EQ(b.width(), 10);
    EXPECT_EQ(b.height(), 15);
}
