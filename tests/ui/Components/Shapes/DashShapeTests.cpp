#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ui/Components/Shapes/DashShape.hpp"

using namespace platform;
using namespace ovrix;

namespace {

struct Stripe {
    double left;
    double right;
    double height;
};

// The stripes of a hatch path: each one move and three lines, an axis-aligned box from y = 0.
std::vector<Stripe> stripesOf(const Path& path) {
    std::vector<Stripe> out;
    const auto& e = path.elements();
    for (std::size_t i = 0; i + 3 < e.size(); i += 4) {
        EXPECT_EQ(e[i].kind, Path::ElementKind::move);
        for (std::size_t k = 1; k <= 3; ++k) EXPECT_EQ(e[i + k].kind, Path::ElementKind::line);
        const Point a = e[i].points[0], b = e[i + 1].points[0], c = e[i + 2].points[0], d = e[i + 3].points[0];
        EXPECT_EQ(a.y, 0);
        EXPECT_EQ(b.y, 0);
        EXPECT_EQ(b.x, c.x);
        EXPECT_EQ(a.x, d.x);
        EXPECT_EQ(c.y, d.y);
        out.push_back({a.x, b.x, c.y});
    }
    EXPECT_EQ(e.size() % 4, 0u);
    return out;
}

}  // namespace

TEST(DashShape, LaysOneStripeMoreThanTheWholeSpacingsInTheWidthFromTheShapesOwnOrigin) {
    struct Case {
        Rect rect;
        double spacing;
        std::size_t stripes;
        double lastLeft;
    };
    const Case cases[] = {
        {{0, 0, 100, 50}, 12, 9, 192},   // n = 8: the last stripe runs on to 204, past the frame
        {{0, 0, 30, 50}, 12, 3, 48},
        {{0, 0, 18, 50}, 12, 2, 24},
        {{0, 0, 11.9, 50}, 12, 1, 0},
        {{0, 0, 0, 50}, 12, 1, 0},
        {{0, 0, 24, 50}, 12, 3, 48},     // an exact multiple counts whole
        {{35, -20, 30, 50}, 12, 3, 48},  // the rectangle's origin is not added
        {{0, 0, 30, 0}, 12, 3, 48},      // flat stripes: nothing visible, but laid
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rect.width() << " by " << c.spacing);
        const auto stripes = stripesOf(DashShape(c.spacing).path(c.rect));
        ASSERT_EQ(stripes.size(), c.stripes);
        for (std::size_t i = 0; i < stripes.size(); ++i) {
            EXPECT_DOUBLE_EQ(stripes[i].left, 2.0 * static_cast<double>(i) * c.spacing);
            EXPECT_DOUBLE_EQ(stripes[i].right - stripes[i].left, c.spacing);
            EXPECT_EQ(stripes[i].height, c.rect.height());
        }
        EXPECT_DOUBLE_EQ(stripes.back().left, c.lastLeft);
    }
}

TEST(DashShape, OddSpacingsAndSizesGiveAnEmptyPathOrABoundedOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double width;
        double height;
        double spacing;
        std::size_t stripes;
    };
    const Case cases[] = {
        {100, 50, 0, 0},
        {100, 50, -12, 0},
        {100, 50, nan, 0},
        {100, 50, inf, 0},
        {nan, 50, 12, 0},
        {inf, 50, 12, 0},
        {100, nan, 12, 0},
        {1e300, 50, 1e-300, 0},                        // the ratio overflows
        {1e6, 50, 0.01, DashShape::kMaximumStripes},   // 10⁸ stripes asked: capped
        {1e30, 50, 1, DashShape::kMaximumStripes},     // beyond any integer: capped, not converted
        {4.9e-324, 50, 4.9e-324, 2},                   // the smallest spacing still works
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " by " << c.spacing);
        const Path path = DashShape(c.spacing).path({0, 0, c.width, c.height});
        EXPECT_EQ(path.elements().size(), 4 * c.stripes);
        EXPECT_TRUE(path.isFinite());
    }
}
