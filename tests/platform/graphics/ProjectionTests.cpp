#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/ProjectionStrips.hpp"
#include "PixelProbe.hpp"

using namespace platform;

namespace {

// The picture plane turned about the vertical or horizontal axis through `a`, seen from an eye `d`
// in front of it, written out for the two axes.
Point turnedAboutY(Point p, double degrees, Point a, double d) {
    double t = degrees * M_PI / 180, dx = p.x - a.x;
    double w = 1 + dx * std::sin(t) / d;  // the right side goes away for a positive turn
    return {a.x + dx * std::cos(t) / w, a.y + (p.y - a.y) / w};
}
Point turnedAboutX(Point p, double degrees, Point a, double d) {
    double t = degrees * M_PI / 180, dy = p.y - a.y;
    double w = 1 - dy * std::sin(t) / d;  // the bottom comes nearer for a positive turn
    return {a.x + (p.x - a.x) / w, a.y + dy * std::cos(t) / w};
}

const Rect kPicture(50, 40, 100, 60);
const Point kCentre{100, 70};
const std::vector<Point> kCorners{{50, 40}, {150, 40}, {150, 100}, {50, 100}};

double polygonArea(const std::vector<Point>& q) {
    double sum = 0;
    for (std::size_t i = 0; i < q.size(); ++i) sum += q[i].x * q[(i + 1) % q.size()].y - q[(i + 1) % q.size()].x * q[i].y;
    return std::abs(sum) / 2;
}

}  // namespace

TEST(Projection, TurnsCornersAsTheEyeSeesThem) {
    for (double degrees : {0.0, 30.0, 60.0, -45.0, 89.0, 120.0, 180.0, 300.0}) {
        for (double d : {100.0, 300.0}) {
            SCOPED_TRACE(std::to_string(degrees) + "° eye " + std::to_string(d));
            auto y = ProjectiveTransform::rotation3D(Angle::degrees(degrees), {0, 1, 0}, kCentre, 0, d);
            auto x = ProjectiveTransform::rotation3D(Angle::degrees(degrees), {2, 0, 0}, kCentre, 0, d);
            for (Point c : kCorners) {
                Point ey = turnedAboutY(c, degrees, kCentre, d), ex = turnedAboutX(c, degrees, kCentre, d);
                EXPECT_NEAR(y.apply(c)->x, ey.x, 1e-9);
                EXPECT_NEAR(y.apply(c)->y, ey.y, 1e-9);
                EXPECT_NEAR(x.apply(c)->x, ex.x, 1e-9);
                EXPECT_NEAR(x.apply(c)->y, ex.y, 1e-9);
            }
        }
    }
    // Without perspective the turn only foreshortens; about the view's normal it is a plain rotation.
    auto flat = ProjectiveTransform::rotation3D(Angle::degrees(60), {0, 1, 0}, kCentre, 0, INFINITY);
    ASSERT_TRUE(flat.isAffine());
    EXPECT_NEAR(flat.apply({150, 40})->x, 125, 1e-9);
    auto spin = ProjectiveTransform::rotation3D(Angle::degrees(90), {0, 0, 1}, kCentre, 0, 100);
    EXPECT_NEAR(spin.apply({150, 70})->y, 120, 1e-9);
    EXPECT_TRUE(ProjectiveTransform::rotation3D(Angle::degrees(40), {0, 0, 0}, kCentre, 0, 100) == ProjectiveTransform());
    // The anchor in front of the view swings the picture on a wider circle: at 90° it stands edge-on
    // beside the anchor, 30 points to the left.
    auto deep = ProjectiveTransform::rotation3D(Angle::degrees(90), {0, 1, 0}, kCentre, 30, INFINITY);
    EXPECT_NEAR(deep.apply({75, 70})->x, 70, 1e-9);
    EXPECT_NEAR(deep.apply({125, 70})->x, 70, 1e-9);
}

TEST(Projection, StripsStayWithinTheirToleranceAndTileThePicture) {
    struct Case {
        double degrees;
        Vector3 axis;
    };
    for (auto [degrees, axis] : {Case{20, {0, 1, 0}}, Case{60, {0, 1, 0}}, Case{85, {1, 0, 0}}, Case{150, {0, -1, 0}},
                                 Case{-70, {0.3, 1, 0.1}}}) {
        SCOPED_TRACE(degrees);
        auto h = ProjectiveTransform::rotation3D(Angle::degrees(degrees), axis, kCentre, 0, 100);
        auto strips = projectionStrips(h, kPicture, 0.05);
        ASSERT_GT(strips.size(), 1u);
        double area = 0;
        for (const auto& strip : strips) {
            area += polygonArea({strip.corners.begin(), strip.corners.end()});
            // Anywhere in the strip, its affine map is within the tolerance of the projection.
            auto back = strip.transform.inverted();
            ASSERT_TRUE(back);
            for (double f : {0.0, 0.3, 0.5, 1.0}) {
                Point q = strip.corners[0] * (1 - f) * 0.5 + strip.corners[1] * f * 0.5 + strip.corners[2] * f * 0.5 +
                          strip.corners[3] * (1 - f) * 0.5;
                Point p = q.applying(*back);
                Point exact = *h.apply(p);
                EXPECT_LT(std::hypot(exact.x - q.x, exact.y - q.y), 0.05);
            }
        }
        // About an axis of the picture the strips cut exactly the picture; about another one they cut
        // the box around it along lines of equal depth.
        std::vector<Point> image;
        for (Point c : kCorners) image.push_back(*h.apply(c));
        if (axis.z == 0 && (axis.x == 0 || axis.y == 0)) {
            EXPECT_NEAR(area, polygonArea(image), 1e-6 * polygonArea(image));
        } else {
            EXPECT_GT(area, polygonArea(image));
        }
    }
}

TEST(Projection, EdgeOnAndBehindTheEyeDrawNothingThere) {
    auto about = [](double degrees, double d = 100) {
        return projectionStrips(ProjectiveTransform::rotation3D(Angle::degrees(degrees), {0, 1, 0}, kCentre, 0, d),
                                kPicture, 0.1);
    };
    EXPECT_TRUE(about(90).empty());
    EXPECT_TRUE(about(-90).empty());
    EXPECT_TRUE(about(270).empty());
    EXPECT_FALSE(about(89.9).empty());
    EXPECT_FALSE(about(90.1).empty());  // the back, mirrored
    // An eye 30 points away: the near half of the picture would pass behind it at 80°; only what
    // stays in front (w ≥ 1/16) is cut into strips, and every strip corner is finite.
    auto close = about(80, 30);
    ASSERT_FALSE(close.empty());
    for (const auto& strip : close) {
        for (Point p : strip.corners) EXPECT_TRUE(p.isFinite());
        EXPECT_TRUE(strip.transform.isFinite());
    }
    ProjectiveTransform broken;
    broken.px = NAN;
    EXPECT_TRUE(projectionStrips(broken, kPicture, 0.1).empty());
}

TEST(Projection, CanvasDrawsTheTurnedPictureWhereTheProjectionPutsIt) {
    // Left half red, right half blue, drawn through a turn about the vertical axis.
    auto draw = [](double degrees) {
        Canvas canvas(400, 280, 2);
        auto h = ProjectiveTransform::rotation3D(Angle::degrees(degrees), {0, 1, 0}, kCentre, 0, 100);
        canvas.drawProjected(
            [](Canvas& c) {
                c.fill(Path::rect({50, 40, 50, 60}), Color::rgb8(255, 0, 0));
                c.fill(Path::rect({100, 40, 50, 60}), Color::rgb8(0, 0, 255));
            },
            h, kPicture.insetBy(-8, -8));
        EXPECT_EQ(canvas.refusedCalls(), 0u);
        return std::pair{canvas.makeBitmap(), h};
    };
    for (double degrees : {0.0, 50.0, -65.0}) {
        SCOPED_TRACE(degrees);
        auto [image, h] = draw(degrees);
        // Just inside each corner the picture's colour, just outside nothing (2 points either way).
        for (Point c : kCorners) {
            Point toCentre{kCentre.x - c.x > 0 ? 2.0 : -2.0, kCentre.y - c.y > 0 ? 2.0 : -2.0};
            Point in = *h.apply(c + toCentre), out = *h.apply(c - toCentre);
            EXPECT_TRUE(pixelNear(image, int(in.x * 2), int(in.y * 2), c.x < 100 ? kRed : kBlue, 3));
            EXPECT_TRUE(pixelNear(image, int(out.x * 2), int(out.y * 2), kTransparent, 3));
        }
    }
    // Turned half-way round, the back shows: blue on the left.
    auto [back, h] = draw(180);
    EXPECT_TRUE(pixelNear(back, 2 * 70, 2 * 70, kBlue));
    EXPECT_TRUE(pixelNear(back, 2 * 130, 2 * 70, kRed));
    // Edge-on, nothing at all.
    for (double degrees : {90.0, -90.0, 270.0}) {
        auto [edgeOn, ignored] = draw(degrees);
        for (int y = 0; y < edgeOn.pixelHeight(); y += 2) {
            for (int x = 0; x < edgeOn.pixelWidth(); x += 2) ASSERT_TRUE(pixelNear(edgeOn, x, y, kTransparent, 0));
        }
    }
}
