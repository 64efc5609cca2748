/*
 * Pins down the conventions of the geometry types with small worked values: which edge pixel rows
 * are counted from, how rectangles with a negative size are read, and in which order transforms
 * combine.
 */
#include <gtest/gtest.h>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Geometry.hpp"

using namespace platform;

TEST(Geometry, NormalizedVisionPointsBecomePixelsInOnePlace) {
    // 720 × 1280 frame: (0.5, 0.25) is pixel (360, 320) from the bottom, 960 from the top.
    EXPECT_EQ(imagePointForNormalizedPoint({0.5, 0.25}, 720, 1280), (Point{360, 320}));
    EXPECT_EQ(topLeftPixelForNormalizedPoint({0.5, 0.25}, 720, 1280), (Point{360, 960}));
}

TEST(Geometry, RectQueriesAndUnitPoints) {
    Rect r{10, 20, -4, 8};  // negative width still covers 6…10
    EXPECT_EQ(r.standardized(), (Rect{6, 20, 4, 8}));
    EXPECT_EQ(r.point(UnitPoint::bottomTrailing()), (Point{10, 28}));
    EXPECT_EQ(Rect(0, 0, 100, 50).point(UnitPoint::leading()), (Point{0, 25}));
    // Insets go top, left, bottom, right: the width is 100 − 2 − 4 = 94 and the height 50 − 1 − 3
    // = 46.
    EXPECT_EQ(Rect(0, 0, 100, 50).inset({1, 2, 3, 4}), (Rect{2, 1, 94, 46}));
    EXPECT_TRUE(Rect(0, 0, 0, 5).isEmpty());
    EXPECT_FALSE(Rect(0, std::nan(""), 1, 1).isFinite());
}

TEST(Geometry, TransformsConcatenateInOrderAndInvert) {
    // The scale applies first: (1, 1) becomes (2, 3), then (12, 3). The other order would give
    // (22, 3).
    auto t = AffineTransform::scale(2, 3).concatenating(AffineTransform::translation(10, 0));
    EXPECT_EQ((Point{1, 1}.applying(t)), (Point{12, 3}));
    auto back = t.inverted();
    ASSERT_TRUE(back);
    EXPECT_EQ((Point{12, 3}.applying(*back)), (Point{1, 1}));
    EXPECT_FALSE(AffineTransform::scale(0, 1).inverted());
    EXPECT_FALSE(AffineTransform(std::nan(""), 0, 0, 1, 0, 0).inverted());
    Point p = Point{1, 0}.applying(AffineTransform::rotation(Angle::degrees(90)));
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    EXPECT_DOUBLE_EQ(Angle::degrees(180).radians(), std::numbers::pi);
}
