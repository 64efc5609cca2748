/*
 * Checks the geometry of paths by asking them questions rather than drawing them: lengths, end
 * points, bounds and whether points lie inside. Each test builds its own paths from fixed
 * coordinates, so the tests share no state and can run in any order. Most containment checks pair
 * a point just inside an edge with one just outside, so a small shift of the outline fails one of
 * the two.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "platform/graphics/Path.hpp"

using namespace platform;

TEST(Path, TrimmingFollowsArcLength) {
    // The tick of a 40 × 30 checkmark: its bottom vertex lies at ≈ 0.363 of the length.
    Path tick;
    tick.addLines({{0, 15}, {16, 30}, {40, 0}});
    // The legs measure √(16² + 15²) ≈ 21.93 and √(24² + 30²) ≈ 38.42, so the vertex lies at 21.93
    // / 60.35 ≈ 0.3634.
    double vertex = std::hypot(16, 15) / tick.length();
    EXPECT_NEAR(vertex, 0.3634, 1e-4);
    auto first = tick.trimmedPath(0, vertex);
    EXPECT_NEAR(first.currentPoint()->x, 16, 1e-9);
    EXPECT_NEAR(first.currentPoint()->y, 30, 1e-9);
    auto half = tick.trimmedPath(0.25, 0.75);
    EXPECT_NEAR(half.length(), tick.length() / 2, 1e-9);
    // An empty or reversed range gives an empty path; the ends are not swapped.
    EXPECT_TRUE(tick.trimmedPath(0.6, 0.6).isEmpty());
    EXPECT_TRUE(tick.trimmedPath(0.8, 0.2).isEmpty());
    EXPECT_EQ(tick.trimmedPath(0, 1), tick);
}

TEST(Path, TrimmedCircleKeepsItsRadius) {
    auto circle = Path::ellipse({0, 0, 100, 100});
    EXPECT_NEAR(circle.length(), std::numbers::pi * 100, 0.05);
    auto quarter = circle.trimmedPath(0, 0.25);
    // Starts at 3 o'clock and turns towards +y (6 o'clock on screen).
    EXPECT_NEAR(quarter.currentPoint()->x, 50, 0.2);
    EXPECT_NEAR(quarter.currentPoint()->y, 100, 0.2);
}

TEST(Path, PieArcDrawsFromTheTopTowardsPositiveAngles) {
    // Centre (50, 50), r 50, from 1.5π by a quarter turn with clockwise false.
    Path pie;
    pie.moveTo({50, 50});
    pie.addArc({50, 50}, 50, Angle::radians(1.5 * std::numbers::pi), Angle::radians(2 * std::numbers::pi), false);
    pie.closeSubpath();
    EXPECT_TRUE(pie.contains({75, 25}));   // top-right quadrant
    EXPECT_FALSE(pie.contains({25, 25}));  // top-left stays empty
    EXPECT_FALSE(pie.contains({75, 75}));
    // Closing returns the current point to the centre; left open, the path would end at the arc's
    // end, x = 100.
    EXPECT_NEAR(pie.currentPoint()->x, 50, 1e-9);
}

TEST(Path, RoundedRectanglesRoundChosenCornersAndClampRadii) {
    Rect r{0, 0, 100, 40};
    auto top = Path::roundedRect(r, 10, CornerStyle::circular, RectCorner::topLeft | RectCorner::topRight);
    EXPECT_FALSE(top.contains({0.5, 0.5}));   // rounded
    EXPECT_TRUE(top.contains({0.5, 39.5}));   // square bottom corner
    // A radius beyond half the height clamps to a capsule instead of folding over.
    auto capsule = Path::roundedRect(r, 500);
    // The radius 500 becomes 20, half the height. (2, 2) is then 25.5 from the corner's centre
    // (20, 20) and outside, while (20, 1) is 19 from it and inside.
    EXPECT_EQ(capsule.boundingRect(), r);
    EXPECT_TRUE(capsule.contains({50, 20}));
    EXPECT_FALSE(capsule.contains({2, 2}));
    EXPECT_TRUE(capsule.contains({20, 1}));
    EXPECT_EQ(Path::roundedRect(r, std::nan("")).boundingRect(), r);
    // Continuous corners start further from the corner than circular ones.
    auto circular = Path::roundedRect({0, 0, 100, 100}, 10);
    auto continuous = Path::roundedRect({0, 0, 100, 100}, 10, CornerStyle::continuous);
    EXPECT_DOUBLE_EQ(circular.elements()[0].points[0].x, 10);
    EXPECT_NEAR(continuous.elements()[0].points[0].x, 15.29, 0.01);
    EXPECT_TRUE(continuous.contains({3, 3}));
    EXPECT_FALSE(circular.contains({2, 2}));
}

TEST(Path, FillRulesAndFiniteness) {
    Path ring;
    ring.addEllipse({0, 0, 100, 100});
    ring.addEllipse({25, 25, 50, 50});
    // Both ellipses wind the same way, so the centre has winding number 2: filled by nonZero, a
    // hole by evenOdd.
    EXPECT_TRUE(ring.contains({50, 50}, FillRule::nonZero));
    EXPECT_FALSE(ring.contains({50, 50}, FillRule::evenOdd));
    EXPECT_TRUE(ring.isFinite());
    ring.addLineTo({std::nan(""), 0});
    EXPECT_FALSE(ring.isFinite());
}

TEST(Path, AStrokeContainsOnlyTheOutlineItPaints) {
    Path line;
    line.moveTo({10, 50});
    line.addLineTo({90, 50});
    Path square = Path::rect({10, 10, 80, 80});
    const StrokeStyle thin{.lineWidth = 4};
    struct Case {
        const char* name;
        const Path& path;
        StrokeStyle style;
        Point on, off;
    };
    // A width of 4 reaches 2 to each side of the path. The round join's outer point (8.3, 8.3) is
    // 2.4 from the corner (10, 10), yet a miter, which reaches (8, 8), would cover it.
    const Case cases[] = {
        {"across the line", line, thin, {50, 51.5}, {50, 52.5}},
        {"butt cap stops at the end", line, thin, {89.5, 50}, {91, 50}},
        {"square cap reaches half the width", line, {.lineWidth = 4, .lineCap = LineCap::square}, {91.5, 50}, {92.5, 50}},
        {"a closed outline, not its inside", square, thin, {11, 50}, {50, 50}},
        {"miter corner", square, thin, {8.5, 8.5}, {7.5, 7.5}},
        {"round corner", square, {.lineWidth = 4, .lineJoin = LineJoin::round}, {9, 9}, {8.3, 8.3}},
        {"dashes leave gaps", line, {.lineWidth = 4, .dash = {10, 10}}, {15, 50}, {25, 50}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.path.strokeContains(c.on, c.style)) << c.name;
        EXPECT_FALSE(c.path.strokeContains(c.off, c.style)) << c.name;
    }
    EXPECT_FALSE(line.strokeContains({50, 50}, {.lineWidth = 0}));
}
