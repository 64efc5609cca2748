#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/ProjectiveTransform.hpp"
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

TEST(Projection, GoesBackAndBoundsWhatIsInFrontOfTheEye) {
    auto h = ProjectiveTransform::rotation3D(Angle::degrees(55), {0.3, 1, 0.1}, kCentre, 10, 100);
    auto back = h.inverted();
    ASSERT_TRUE(back);
    auto moved = h.concatenating(AffineTransform::scale(3, 2)).translatedBy(5, -4);
    for (Point c : kCorners) {
        Point there = *h.apply(c);
        EXPECT_NEAR(back->apply(there)->x, c.x, 1e-9);
        EXPECT_NEAR(back->apply(there)->y, c.y, 1e-9);
        EXPECT_NEAR(moved.apply(c - Point{5, -4})->x, 3 * there.x, 1e-9);
        EXPECT_NEAR(moved.apply(c - Point{5, -4})->y, 2 * there.y, 1e-9);
    }
    auto about = [](double degrees, double d) {
        return ProjectiveTransform::rotation3D(Angle::degrees(degrees), {0, 1, 0}, kCentre, 0, d);
    };
    auto bounds = about(50, 100).imageBounds(kPicture, 1.0 / 16);
    ASSERT_TRUE(bounds);
    EXPECT_NEAR(bounds->minX(), turnedAboutY({50, 40}, 50, kCentre, 100).x, 1e-9);
    EXPECT_NEAR(bounds->minY(), turnedAboutY({50, 40}, 50, kCentre, 100).y, 1e-9);  // the near edge, taller
    EXPECT_NEAR(bounds->maxX(), turnedAboutY({150, 40}, 50, kCentre, 100).x, 1e-9);
    // Edge-on the picture has no area and no way back.
    for (double degrees : {90.0, -90.0, 270.0}) {
        EXPECT_FALSE(about(degrees, 100).imageBounds(kPicture, 1.0 / 16)) << degrees;
        EXPECT_FALSE(about(degrees, 100).inverted()) << degrees;
    }
    EXPECT_TRUE(about(89.9, 100).imageBounds(kPicture, 1.0 / 16));
    // An eye 30 points away: at 80° the near half of the picture passes behind it; what stays in
    // front (w ≥ 1/16) is bounded, and finitely.
    auto close = about(80, 30);
    EXPECT_LT(close.w({50, 70}), 0);
    auto part = close.imageBounds(kPicture, 1.0 / 16);
    ASSERT_TRUE(part);
    EXPECT_TRUE(part->isFinite());
    EXPECT_NEAR(close.w(*close.inverted()->apply({part->minX(), 70})), 1.0 / 16, 1e-9);
    ProjectiveTransform broken;
    broken.px = NAN;
    EXPECT_FALSE(broken.imageBounds(kPicture, 1.0 / 16));
}

TEST(Projection, CanvasDrawsTheTurnedPictureWhereTheProjectionPutsIt) {
    // Left half red, right half blue, drawn through a turn about the vertical axis.
    auto draw = [](double degrees, double eye = 100) {
        Canvas canvas(400, 280, 2);
        auto h = ProjectiveTransform::rotation3D(Angle::degrees(degrees), {0, 1, 0}, kCentre, 0, eye);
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
        // Just inside each corner the picture's colour, just outside nothing (a point either way).
        for (Point c : kCorners) {
            Point toCentre{kCentre.x - c.x > 0 ? 1.0 : -1.0, kCentre.y - c.y > 0 ? 1.0 : -1.0};
            Point in = *h.apply(c + toCentre), out = *h.apply(c - toCentre);
            EXPECT_TRUE(pixelNear(image, int(in.x * 2), int(in.y * 2), c.x < 100 ? kRed : kBlue, 3));
            EXPECT_TRUE(pixelNear(image, int(out.x * 2), int(out.y * 2), kTransparent, 3));
        }
    }
    // Turned half-way round, the back shows: blue on the left.
    auto [back, h] = draw(180);
    EXPECT_TRUE(pixelNear(back, 2 * 70, 2 * 70, kBlue));
    EXPECT_TRUE(pixelNear(back, 2 * 130, 2 * 70, kRed));
    // The eye 30 points away at 80°: the near half would pass behind it. What is drawn is the far
    // part, up to where it is magnified 16 times.
    auto [close, hc] = draw(80, 30);
    EXPECT_TRUE(pixelNear(close, int(hc.apply({140, 70})->x * 2), 140, kBlue, 3));
    EXPECT_TRUE(pixelNear(close, int(hc.apply({110, 70})->x * 2), 140, kBlue, 3));
    // Edge-on, nothing at all.
    for (double degrees : {90.0, -90.0, 270.0}) {
        auto [edgeOn, ignored] = draw(degrees);
        for (int y = 0; y < edgeOn.pixelHeight(); y += 2) {
            for (int x = 0; x < edgeOn.pixelWidth(); x += 2) ASSERT_TRUE(pixelNear(edgeOn, x, y, kTransparent, 0));
        }
    }
}

// Most of a turned illustration's box is clear, and clear stretches are not sampled: what lies on
// them is the same as when every pixel is sampled (here with a backdrop too faint to skip).
TEST(Projection, ClearStretchesOfAPictureAreSkippedWithoutLosingWhatLiesNearThem) {
    auto draw = [](const Color& backdrop) {
        Canvas canvas(400, 280, 2);
        const auto turn = ProjectiveTransform::rotation3D(Angle::degrees(40), {0, 1, 0}, kCentre, 0, 2000);
        canvas.drawProjected(
            [&](Canvas& c) {
                c.fill(Path::rect(kPicture), backdrop);
                // Small marks scattered over a clear field: each lies on a tile or two of it.
                for (double x = 52; x < 148; x += 13.3) {
                    for (double y = 42; y < 98; y += 9.7) c.fill(Path::rect({x, y, 0.8, 0.6}), Color::rgb8(200, 30, 30));
                }
            },
            turn, kPicture.insetBy(-8, -8));
        return canvas.makeBitmap();
    };
    const Bitmap skipped = draw(Color{0, 0, 0, 0});
    const Bitmap sampled = draw(Color{0, 0, 0, 1.0 / 255});
    int marked = 0;
    for (int y = 0; y < skipped.pixelHeight(); ++y) {
        for (int x = 0; x < skipped.pixelWidth(); ++x) {
            const std::uint8_t* a = skipped.data() + static_cast<std::size_t>(y) * skipped.bytesPerRow() + x * 4;
            const std::uint8_t* b = sampled.data() + static_cast<std::size_t>(y) * sampled.bytesPerRow() + x * 4;
            for (int c = 0; c < 4; ++c) ASSERT_NEAR(a[c], b[c], 2) << x << ", " << y;
            marked += a[2] > 40;  // red, premultiplied, in Cairo's BGRA order
        }
    }
    EXPECT_GT(marked, 40);
}

// A turning picture is stepped for less than a still one; the two differ by what a twentieth of a
// pixel moves: nothing to the eye, across stripes seen nearly edge-on too.
TEST(Projection, AMovingPictureIsSteppedWithinATwentiethOfAPixelOfAStillOne) {
    Canvas flat(200, 120, 2);
    flat.translate(-kPicture.minX(), -kPicture.minY());
    for (double x = kPicture.minX(); x < kPicture.maxX(); x += 8) flat.fill(Path::rect({x, kPicture.minY(), 4, 60}), Color::rgb8(240, 240, 240));
    flat.fill(Path::ellipse({70, 50, 60, 40}), Color{0.9, 0.2, 0.1, 0.8});
    struct Case {
        double degrees, eye;
    };
    for (Case c : {Case{20, 400}, Case{-55, 100}, Case{75, 100}, Case{-84, 400}, Case{30, 2000}}) {
        SCOPED_TRACE(::testing::Message() << c.degrees << "° seen from " << c.eye);
        const Canvas target(400, 280, 2);
        const auto turn = ProjectiveTransform::rotation3D(Angle::degrees(c.degrees), {0, 1, 0}, kCentre, 0, c.eye);
        Canvas::ProjectedPixels still, moving;
        target.projectPicture(flat, turn, kPicture, still, Resampling::atRest);
        target.projectPicture(flat, turn, kPicture, moving, Resampling::inMotion);
        ASSERT_TRUE(still.pixels && moving.pixels);
        ASSERT_EQ(std::tie(still.x, still.y), std::tie(moving.x, moving.y));
        const Bitmap a = still.pixels->makeBitmap(), b = moving.pixels->makeBitmap();
        ASSERT_EQ(a.pixelWidth(), b.pixelWidth());
        double total = 0;
        int components = 0, apart = 0, drawn = 0;
        for (int y = 0; y < a.pixelHeight(); ++y) {
            for (int x = 0; x < a.pixelWidth() * 4; ++x) {
                const int d = std::abs(a.data()[y * a.bytesPerRow() + x] - b.data()[y * b.bytesPerRow() + x]);
                total += d;
                apart += d > 24;
                drawn += a.data()[y * a.bytesPerRow() + x] != 0;
                ++components;
            }
        }
        EXPECT_GT(drawn, components / 20) << "the picture is seen";
        EXPECT_LT(total / components, 0.5) << "levels apart on average";
        EXPECT_LT(apart, components / 200) << "components more than 24 levels apart";
    }
}

// A turn's pixels of the moment keep their buffer while their size changes from one angle to the
// next, magnified or not (a buffer made anew stalls the frame on fresh memory), and every pixel is
// the one a fresh projection gives, whatever the angle before left in it.
TEST(Projection, PixelsOfTheMomentKeepTheirBufferAndMatchAFreshProjection) {
    Canvas flat(300, 180, 3);  // finer than it is seen, as a turn's flat picture is made
    flat.translate(-kPicture.minX(), -kPicture.minY());
    flat.fill(Path::rect(kPicture), Color::rgb8(30, 90, 200));
    flat.fill(Path::ellipse({70, 50, 60, 40}), Color{0.9, 0.2, 0.1, 0.8});
    const Canvas target(400, 280, 2);
    Canvas::ProjectedPixels kept;
    const std::uint8_t* buffer = nullptr;
    for (double degrees : {75.0, 5.0, 60.0, 20.0}) {
        SCOPED_TRACE(degrees);
        const auto turn = ProjectiveTransform::rotation3D(Angle::degrees(degrees), {0, 1, 0}, kCentre, 0, 400);
        target.projectPicture(flat, turn, kPicture, kept, Resampling::inMotion);
        Canvas::ProjectedPixels fresh;
        target.projectPicture(flat, turn, kPicture, fresh, Resampling::inMotion);
        ASSERT_TRUE(kept.pixels && fresh.pixels);
        if (buffer) {
            EXPECT_EQ(kept.memory.get(), buffer) << "within what the flat picture covers: the same buffer";
        } else {
            buffer = kept.memory.get();
        }
        const Bitmap a = kept.pixels->makeBitmap(), b = fresh.pixels->makeBitmap();
        ASSERT_EQ(std::make_pair(a.pixelWidth(), a.pixelHeight()), std::make_pair(b.pixelWidth(), b.pixelHeight()));
        EXPECT_TRUE(std::equal(a.data(), a.data() + a.bytesPerRow() * a.pixelHeight(), b.data()));
    }
}
