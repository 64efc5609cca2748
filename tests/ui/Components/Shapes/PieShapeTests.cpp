#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "ui/Components/Shapes/PieShape.hpp"

using namespace platform;
using namespace ovrix;

namespace {

// A point `radius` from the centre at `degrees` clockwise from 12 o'clock (y down).
Point onDial(Point centre, double radius, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

}  // namespace

TEST(PieShape, FillsClockwiseFromTwelveOClockAndClampsItsProgress) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double progress;
        double sweep;  // degrees expected to be covered
    };
    const Case cases[] = {
        {0, 0}, {0.25, 90}, {0.5, 180}, {0.75, 270}, {1, 360},
        {-0.1, 0},  // not the long way round to 234°
        {1.2, 360}, {nan, 0},
    };
    const Point centre{50, 50};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        const Path path = PieShape(c.progress).path({0, 0, 100, 100});
        EXPECT_TRUE(path.isFinite());
        for (double at = 5; at < 360; at += 10) {
            EXPECT_EQ(path.contains(onDial(centre, 40, at)), at < c.sweep) << "at " << at << "°";
        }
        // The wedge stays inside its circle: nothing beyond the radius.
        for (double at = 0; at < 360; at += 45) EXPECT_FALSE(path.contains(onDial(centre, 50.5, at)));
        if (c.sweep == 0) {
            EXPECT_NEAR(path.boundingRect().width(), 0, 1e-9);
        }
        if (c.sweep == 360) {
            const Rect b = path.boundingRect();
            EXPECT_NEAR(b.minX(), 0, 1e-6);
            EXPECT_NEAR(b.minY(), 0, 1e-6);
            EXPECT_NEAR(b.width(), 100, 1e-6);
            EXPECT_NEAR(b.height(), 100, 1e-6);
        }
    }
}

TEST(PieShape, TakesItsCircleFromTheWidthAloneAndAnimatesThroughProgress) {
    // 100 wide and 60 high: centre (50, 50), radius 50, reaching 40 points below the rectangle.
    const Path wide = PieShape(1).path({7, 9, 100, 60});
    EXPECT_NEAR(wide.boundingRect().maxY(), 100, 1e-6);
    EXPECT_NEAR(wide.boundingRect().minX(), 0, 1e-6);
    // 60 wide and 100 high: only the top 60 points.
    EXPECT_NEAR(PieShape(1).path({0, 0, 60, 100}).boundingRect().maxY(), 60, 1e-6);

    PieShape pie(0.3);
    EXPECT_EQ(pie.animatableData(), 0.3);
    pie.setAnimatableData(0.4);
    EXPECT_EQ(pie.progress, 0.4);
    EXPECT_EQ(pie.startAngle, 1.5 * std::numbers::pi);
}
