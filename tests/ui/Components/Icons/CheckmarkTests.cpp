/*
 * Checks the outline of the Checkmark shape: its three points, and how far along the stroke the
 * lower vertex lies.
 */
#include <gtest/gtest.h>

#include "ui/Components/Icons/Checkmark/Checkmark.hpp"

using namespace platform;
using namespace ovrix;

// The vertices are fractions of the size: the bottom one is at 0.4 of the width, so 16 of 40.
TEST(Checkmark, IsAnOpenTickScaledToTheRectanglesSizeOnly) {
    struct Case {
        Rect rect;
        Point left, bottom, right;
    };
    const Case cases[] = {
        {{0, 0, 40, 30}, {0, 15}, {16, 30}, {40, 0}},
        {{25, -8, 40, 30}, {0, 15}, {16, 30}, {40, 0}},  // the origin is not added
        {{0, 0, 0, 0}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        const Path path = Checkmark().path(c.rect);
        const auto& e = path.elements();
        ASSERT_EQ(e.size(), 3u);
        EXPECT_EQ(e[0].kind, Path::ElementKind::move);
        EXPECT_EQ(e[1].kind, Path::ElementKind::line);
        EXPECT_EQ(e[2].kind, Path::ElementKind::line);
        EXPECT_EQ(e[0].points[0], c.left);
        EXPECT_EQ(e[1].points[0], c.bottom);
        EXPECT_EQ(e[2].points[0], c.right);
    }
    // Trimmed from 0, the stroke reaches the bottom vertex at about 0.363 of its length.
    const Path tick = Checkmark().path({0, 0, 40, 30});
    // The short leg is about 21.93 long and the whole tick about 60.35, which gives 0.363.
    EXPECT_NEAR(tick.trimmedPath(0, 0.363).currentPoint()->y, 30, 0.05);
}
