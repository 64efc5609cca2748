#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Shapes.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/TreeHost.hpp"

using namespace platform;

namespace {
// A 100 × 60 red card padded by 10 (a 120 × 80 view centred at (150, 150)), turned about the vertical axis.
AnyView card(double degrees) {
    return Rectangle().fill(Color::systemRed()).frame(100, 60).padding(10).rotation3DEffect(Angle::degrees(degrees), {0, 1, 0});
}

bool reddish(const Bitmap& image, Point p) {
    Pixel px = image.pixel(int(p.x * 2), int(p.y * 2));
    return px.alpha > 250 && px.red > 250 && px.green < 70;
}
bool clear(const Bitmap& image, Point p) { return image.pixel(int(p.x * 2), int(p.y * 2)).alpha < 3; }
}  // namespace

TEST(Rotation3D, TurnsWithTheEyeAsFarAsTheViewIsLarge) {
    TreeHost host(card(50), {300, 300}, 2);
    EXPECT_EQ(host.dump(),
              "Rotation3D 50deg about 0,1,0 (90,110 120x80)\n"
              "  Padding 10 (90,110 120x80)\n"
              "    Frame 100x60 (100,120 100x60)\n"
              "      Rectangle (100,120 100x60)\n");
    Bitmap image = host.render();
    // Perspective 1: the eye 120 points (the view's larger side) in front. The card's left edge comes
    // nearer and grows; its right edge goes away and shrinks.
    auto seen = [](Point p) {
        double t = 50 * M_PI / 180, dx = p.x - 150, w = 1 + dx * std::sin(t) / 120;
        return Point{150 + dx * std::cos(t) / w, 150 + (p.y - 150) / w};
    };
    for (Point corner : {Point{100, 120}, Point{200, 120}, Point{200, 180}, Point{100, 180}}) {
        Point in{corner.x < 150 ? 2.0 : -2.0, corner.y < 150 ? 2.0 : -2.0};
        EXPECT_TRUE(reddish(image, seen(corner + in))) << corner.x << "," << corner.y;
        EXPECT_TRUE(clear(image, seen(corner - in))) << corner.x << "," << corner.y;
    }
    // Touches follow the turned card near its middle; where it no longer reaches, they pass.
    EXPECT_NE(host.hitTest({150, 150}), nullptr);
    EXPECT_EQ(host.hitTest({195, 150}), nullptr);
}

TEST(Rotation3D, EdgeOnAndBeyondStayDrawable) {
    for (double degrees : {90.0, -90.0, 270.0, 450.0}) {
        TreeHost host(card(degrees), {300, 300}, 2);
        Bitmap image = host.render();
        for (int y = 0; y < image.pixelHeight(); ++y) {
            for (int x = 0; x < image.pixelWidth(); ++x) ASSERT_EQ(image.pixel(x, y).alpha, 0) << degrees;
        }
    }
    // Past edge-on, the back of the card: the left edge (now on the right) still nearer.
    TreeHost host(card(130), {300, 300}, 2);
    Bitmap image = host.render();
    EXPECT_TRUE(reddish(image, {150, 150}));
    EXPECT_TRUE(clear(image, {100, 150}));
}
