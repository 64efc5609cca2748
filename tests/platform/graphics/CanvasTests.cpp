#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/GraphicsError.hpp"
#include "PixelProbe.hpp"

using namespace platform;

namespace {
const Color red{1, 0, 0, 1};
const Color blue{0, 0, 1, 1};
}  // namespace

TEST(Canvas, FillsShapesAndLeavesTheRestTransparent) {
    Canvas canvas(100, 100, 2);  // 50 × 50 points
    EXPECT_EQ(canvas.size(), (Size{50, 50}));
    canvas.fill(Path::ellipse({10, 10, 30, 30}), red);
    auto image = canvas.makeBitmap();
    EXPECT_TRUE(pixelNear(image, 50, 50, kRed));
    EXPECT_TRUE(pixelNear(image, 22, 22, kTransparent));  // the circle's corner region
    EXPECT_TRUE(pixelNear(image, 90, 50, kTransparent));
}

TEST(Canvas, LinearGradientColoursAtStartMiddleAndEnd) {
    Canvas canvas(101, 10);
    Gradient g({Color::black(), Color::white()});
    canvas.fill(Path::rect({0, 0, 101, 10}), LinearGradient{g, UnitPoint::leading(), UnitPoint::trailing()}.paint({0, 0, 101, 10}));
    auto image = canvas.makeBitmap();
    EXPECT_TRUE(pixelNear(image, 0, 5, kBlack, 3));
    EXPECT_TRUE(pixelNear(image, 50, 5, Pixel{128, 128, 128, 255}, 3));
    EXPECT_TRUE(pixelNear(image, 100, 5, kWhite, 3));
}

TEST(Canvas, GradientThatDoesNotDrawBeforeItsStart) {
    // The pose overlay's band gradient: from p1 to p2, extended only past the end.
    Canvas canvas(100, 10);
    LinearGradientPaint paint{Gradient({red, blue}), {40, 5}, {60, 5}, false, true};
    canvas.fill(Path::rect({0, 0, 100, 10}), paint);
    auto image = canvas.makeBitmap();
    EXPECT_TRUE(pixelNear(image, 20, 5, kTransparent));
    EXPECT_TRUE(pixelNear(image, 41, 5, Pixel{242, 0, 13, 255}, 16));
    EXPECT_TRUE(pixelNear(image, 90, 5, kBlue));
    // A one-colour gradient is a solid fill.
    Canvas solid(10, 10);
    solid.fill(Path::rect({0, 0, 10, 10}), LinearGradientPaint{Gradient({Color::systemGreen()}), {0, 0}, {0, 0}});
    EXPECT_TRUE(pixelNear(solid.makeBitmap(), 5, 5, Pixel{52, 199, 89, 255}));
}

TEST(Canvas, AngularGradientSweepsFromItsStartAngle) {
    Canvas canvas(100, 100);
    AngularGradientPaint paint{Gradient({red, blue}), {50, 50}, Angle::degrees(0), Angle::degrees(360)};
    canvas.fill(Path::rect({0, 0, 100, 100}), paint);
    auto image = canvas.makeBitmap();
    EXPECT_TRUE(pixelNear(image, 95, 52, kRed, 12));               // just past 0°
    EXPECT_TRUE(pixelNear(image, 5, 50, Pixel{128, 0, 128, 255}, 12));  // 180°: halfway
    EXPECT_TRUE(pixelNear(image, 95, 48, kBlue, 12));              // just before 360°
}

TEST(Canvas, DashedRoundCappedStrokeLeavesGaps) {
    // Width 2, round caps, dash [14]: "on" 0–14 (+1 cap), gap 15–27, "on" again from 28 (−1 cap).
    Canvas canvas(60, 10);
    Path line;
    line.addLines({{0, 5}, {60, 5}});
    canvas.stroke(line, Color::white(), {2, LineCap::round, LineJoin::miter, 10, {14}, 0});
    auto image = canvas.makeBitmap();
    EXPECT_TRUE(pixelNear(image, 7, 5, kWhite));
    EXPECT_GT(image.pixel(14, 5).alpha, 100);  // the cap reaches past the dash end at 14
    EXPECT_TRUE(pixelNear(image, 21, 5, kTransparent));
    EXPECT_TRUE(pixelNear(image, 35, 5, kWhite));
    EXPECT_TRUE(pixelNear(image, 7, 8, kTransparent));
}

TEST(Canvas, ClipLimitsDrawingUntilRestored) {
    Canvas canvas(40, 40);
    canvas.save();
    canvas.clip(Path::rect({0, 0, 20, 40}));
    canvas.fill(Path::rect({0, 0, 40, 20}), red);
    canvas.restore();
    canvas.fill(Path::rect({0, 20, 40, 20}), blue);
    auto image = canvas.makeBitmap();
    EXPECT_TRUE(pixelNear(image, 10, 10, kRed));
    EXPECT_TRUE(pixelNear(image, 30, 10, kTransparent));
    EXPECT_TRUE(pixelNear(image, 30, 30, kBlue));
}

TEST(Canvas, DestinationOutInsideALayerShowsWhatLiesBelow) {
    Canvas canvas(40, 40);
    canvas.fill(Path::rect({0, 0, 40, 40}), blue);  // the picture underneath
    canvas.beginTransparencyLayer();
    canvas.fill(Path::rect({0, 0, 40, 40}), Color::white().opacity(0.5));
    canvas.setBlendMode(BlendMode::destinationOut);
    canvas.fill(Path::ellipse({10, 10, 20, 20}), Color::black());
    canvas.endTransparencyLayer();
    auto image = canvas.makeBitmap();
    EXPECT_TRUE(pixelNear(image, 20, 20, kBlue));                        // the hole
    EXPECT_TRUE(pixelNear(image, 2, 2, Pixel{128, 128, 255, 255}, 3));  // white at 50 % over blue
}

TEST(Canvas, LayerOpacityFlattensOverlapsFirst) {
    Canvas canvas(40, 10);
    canvas.beginTransparencyLayer(0.8);
    canvas.fill(Path::rect({0, 0, 30, 10}), Color::white());
    canvas.fill(Path::rect({10, 0, 30, 10}), Color::white());
    canvas.endTransparencyLayer();
    auto image = canvas.makeBitmap();
    EXPECT_EQ(image.pixel(5, 5).alpha, image.pixel(20, 5).alpha);  // overlap as dense as a lone bar
    EXPECT_NEAR(image.pixel(20, 5).alpha, 204, 1);
}

// A layer or mask given its pixel bounds covers only them: drawing inside is as without bounds,
// drawing outside is lost, and the layer's shadow still falls outside them.
TEST(Canvas, BoundedLayersAndMasksKeepWhatLiesInsideTheirBounds) {
    auto draw = [](std::optional<Rect> bounds) {
        Canvas canvas(60, 60, 2);  // 30 × 30 points
        canvas.fill(Path::rect({0, 0, 30, 30}), blue);
        canvas.setShadow(Shadow{Color::black(), 2, {0, 6}});
        canvas.beginTransparencyLayer(0.7, BlendMode::normal, bounds);
        canvas.fill(Path::ellipse({5.3, 4.1, 14, 11}), Color::white());
        canvas.fill(Path::rect({24, 24, 4, 4}), Color{1, 0, 0, 1});  // outside the bounds below
        canvas.endTransparencyLayer();
        canvas.setShadow(std::nullopt);
        canvas.drawMasked([](Canvas& c) { c.fill(Path::rect({0, 20, 30, 10}), Color{0, 1, 0, 1}); },
                          [](Canvas& c) { c.fill(Path::ellipse({2.2, 21, 9, 7}), Color::black()); },
                          bounds ? std::optional<Rect>(Rect(4, 40, 20, 18)) : std::nullopt);
        return canvas.makeBitmap();
    };
    const Bitmap whole = draw(std::nullopt), bounded = draw(Rect(10.5, 8, 30, 24));
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            if (x >= 40 && y >= 40) continue;  // the red square outside the bounds, and its shadow
            ASSERT_EQ(bounded.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
        }
    }
    EXPECT_TRUE(pixelNear(whole, 52, 52, Pixel{178, 0, 77, 255}, 3));  // red at 70 % over blue
    EXPECT_EQ(bounded.pixel(52, 52), (Pixel{0, 0, 255, 255}));
}

TEST(Canvas, TemplateImageTakesTheTintWhereItHasPixels) {
    // An icon: opaque black left half, transparent right half.
    std::vector<std::uint8_t> bgra(4 * 4 * 4, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) bgra[static_cast<std::size_t>((y * 4 + x) * 4 + 3)] = 255;
    }
    auto icon = Bitmap::fromBGRA(bgra.data(), 4, 4, 16);
    Canvas canvas(40, 40);
    canvas.drawTemplateImage(icon, {0, 0, 40, 40}, Color::systemBlue(), ImageFilter::fast);
    auto image = canvas.makeBitmap();
    EXPECT_TRUE(pixelNear(image, 10, 20, Pixel{0, 112, 240, 255}));
    EXPECT_TRUE(pixelNear(image, 30, 20, kTransparent));
}

TEST(Canvas, MaskKeepsContentOnlyWhereTheMaskDraws) {
    Canvas canvas(40, 40);
    canvas.drawMasked([](Canvas& c) { c.fill(Path::rect({0, 0, 40, 40}), Color{1, 0, 0, 1}); },
                      [](Canvas& c) { c.fill(Path::rect({0, 0, 20, 40}), Color::black().opacity(0.5)); });
    auto image = canvas.makeBitmap();
    EXPECT_TRUE(pixelNear(image, 10, 20, Pixel{255, 0, 0, 128}));
    EXPECT_TRUE(pixelNear(image, 30, 20, kTransparent));
}

TEST(Canvas, ImagesStretchOrFitWithTheChosenFilter) {
    std::vector<std::uint8_t> bgra = {0, 0, 255, 255, 255, 0, 0, 255};  // red | blue, 2 × 1
    auto image = Bitmap::fromBGRA(bgra.data(), 2, 1, 8);
    Canvas fast(40, 40);
    fast.drawImage(image, {0, 0, 40, 40}, ImageFilter::fast);
    auto f = fast.makeBitmap();
    EXPECT_TRUE(pixelNear(f, 19, 20, kRed));
    EXPECT_TRUE(pixelNear(f, 20, 20, kBlue));
    Canvas smooth(40, 40);
    smooth.drawImage(image, {0, 0, 40, 40}, ImageFilter::bilinear);
    EXPECT_TRUE(pixelNear(smooth.makeBitmap(), 20, 20, Pixel{128, 0, 128, 255}, 20));
    Canvas fit(40, 40);
    fit.drawImage(image, {0, 0, 40, 40}, ImageFilter::fast, ContentMode::aspectFit);  // 40 × 20, centred
    auto t = fit.makeBitmap();
    EXPECT_TRUE(pixelNear(t, 5, 5, kTransparent));
    EXPECT_TRUE(pixelNear(t, 5, 20, kRed));
}

TEST(Canvas, ShadowFallsOutsideTheShapeWithItsOffset) {
    Canvas canvas(60, 60);
    canvas.setShadow(Shadow{Color::black(), 4, {0, 10}});
    canvas.fill(Path::rect({20, 10, 20, 20}), Color::white());
    auto image = canvas.makeBitmap();
    EXPECT_TRUE(pixelNear(image, 30, 20, kWhite));
    EXPECT_GT(image.pixel(30, 36).alpha, 100);  // under the shape, shifted down
    EXPECT_EQ(image.pixel(30, 5).alpha, 0);
}

TEST(Canvas, BlurSoftensAnEdgeInsideTheRegionOnly) {
    Canvas canvas(40, 20);
    canvas.fill(Path::rect({0, 0, 20, 20}), Color::white());
    canvas.blur({0, 0, 40, 10}, 6);
    auto image = canvas.makeBitmap();
    EXPECT_GT(image.pixel(22, 5).alpha, 20);  // spread over the edge
    EXPECT_LT(image.pixel(18, 5).alpha, 250);
    EXPECT_EQ(image.pixel(22, 15).alpha, 0);  // outside the region
}

TEST(Canvas, InverseOfTheReportedTransformGivesABottomLeftYUpPixelSpace) {
    Canvas canvas(720, 1280);
    auto inverse = canvas.currentTransform().inverted();
    ASSERT_TRUE(inverse);
    canvas.concatenate(*inverse);
    EXPECT_TRUE(canvas.currentTransform().isIdentity());
    // (0.5, 0.25) normalized → pixel (360, 320) from the bottom: 960 px below the top edge.
    Point p = imagePointForNormalizedPoint({0.5, 0.25}, 720, 1280);
    canvas.fill(Path::ellipse({p.x - 4, p.y - 4, 8, 8}), red);
    auto image = canvas.makeBitmap();
    EXPECT_TRUE(pixelNear(image, 360, 960, kRed));
    EXPECT_TRUE(pixelNear(image, 360, 320, kTransparent));
}

TEST(Canvas, NonFiniteGeometryIsRefusedAndTheCanvasStaysUsable) {
    const double nan = std::nan(""), inf = INFINITY;
    Canvas canvas(20, 20);
    Path bad;
    bad.addLines({{0, 0}, {nan, 5}, {10, 10}});
    canvas.fill(bad, red);
    canvas.stroke(Path::rect({0, 0, 10, 10}), red, StrokeStyle{.lineWidth = inf});
    canvas.stroke(Path::rect({0, 0, 10, 10}), red, {1, LineCap::butt, LineJoin::miter, 10, {nan}});
    canvas.translate(nan, 0);
    canvas.scaleBy(inf, 1);
    canvas.clip(bad);
    canvas.drawImage(Bitmap::filled(2, 2, red), {0, 0, nan, 4});
    canvas.fill(Path::rect({0, 0, 5, 5}), Color{nan, 0, 0, 1});
    canvas.setShadow(Shadow{Color::black(), nan, {}});
    canvas.restore();  // nothing to restore
    EXPECT_EQ(canvas.refusedCalls(), 10u);
    // A scale of 0 is accepted and draws nothing until restored.
    canvas.save();
    canvas.scaleBy(0, 0);
    canvas.fill(Path::rect({0, 0, 20, 20}), red);
    canvas.restore();
    canvas.fill(Path::rect({5, 5, 10, 10}), blue);
    auto image = canvas.makeBitmap();
    EXPECT_TRUE(pixelNear(image, 10, 10, kBlue));
    EXPECT_TRUE(pixelNear(image, 1, 1, kTransparent));
    EXPECT_THROW(Canvas(-1, 4), TypedError<GraphicsError>);
    EXPECT_THROW(Canvas::ofSize({nan, 4}), TypedError<GraphicsError>);
}

// A size no canvas takes is named as it was asked for, in points and at the scale given.
TEST(Canvas, ASizeInPointsIsRefusedAsAsked) {
    struct Case {
        Size size;
        double scale;
        std::string named;
    };
    const Case cases[] = {
        {{10, 10}, 0, "10 × 10 points at scale 0"},
        {{10, 10}, -2, "10 × 10 points at scale -2"},
        {{390, 844.5}, INFINITY, "390 × 844.5 points at scale inf"},
        {{std::nan(""), 4}, 1, "nan × 4 points at scale 1"},
        {{40000, 1}, 1, "40000 × 1 points at scale 1"},
    };
    for (const Case& c : cases) {
        try {
            (void)Canvas::ofSize(c.size, c.scale);
            ADD_FAILURE() << c.named;
        } catch (const TypedError<GraphicsError>& error) {
            EXPECT_EQ(error.code(), GraphicsError::invalidSize);
            EXPECT_EQ(error.detail(), c.named);
        }
    }
}

TEST(Canvas, SpritesDrawTheirImageTurnedWithoutAnOutlineAndIgnoreWhatCannotShow) {
    // A 20 × 20 red square with a blue right half, drawn 40 points wide, turned a quarter about its
    // centre: the blue half ends up below.
    std::vector<std::uint8_t> bgra(20 * 20 * 4);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            std::uint8_t* p = &bgra[static_cast<std::size_t>((y * 20 + x) * 4)];
            p[0] = x < 10 ? 0 : 255;
            p[2] = x < 10 ? 255 : 0;
            p[3] = 255;
        }
    }
    const Bitmap image = Bitmap::fromBGRA(bgra.data(), 20, 20, 80);
    for (BlendMode mode : {BlendMode::normal, BlendMode::multiply}) {
        Canvas canvas(100, 100);
        canvas.fill(Path::rect({0, 0, 100, 100}), Color::white());
        canvas.setBlendMode(mode);
        canvas.save();
        canvas.translate(50, 50);
        canvas.rotate(Angle::degrees(90));
        canvas.drawSprite(image, {-20, -20, 40, 40});
        // Vanishingly small: nothing to see, and the canvas goes on as it was.
        canvas.drawSprite(image, {0, 0, 1e-300, 1e-300});
        canvas.drawSprite(image, {0, 0, 0, 10});
        canvas.restore();
        EXPECT_EQ(canvas.refusedCalls(), 0u);
        const Bitmap b = canvas.makeBitmap();
        EXPECT_TRUE(pixelNear(b, 50, 35, kRed)) << static_cast<int>(mode);
        EXPECT_TRUE(pixelNear(b, 50, 65, kBlue)) << static_cast<int>(mode);
        EXPECT_TRUE(pixelNear(b, 25, 50, Pixel{255, 255, 255, 255}));  // beyond the sprite: untouched
        EXPECT_TRUE(pixelNear(b, 50, 80, Pixel{255, 255, 255, 255}));
    }
    Canvas refused(10, 10);
    refused.drawSprite(image, {0, 0, NAN, 4});
    EXPECT_EQ(refused.refusedCalls(), 1u);
}

// A picture with transparent margins is drawn within the box of what shows only, with the pixels of
// drawing all of it: the same with the fast filter; smoothed, within a level or two of 255 (the
// filter rounds otherwise where every sample lies inside the picture).
TEST(Canvas, APictureWithTransparentMarginsDrawsThePixelsOfAllOfIt) {
    struct Case {
        const char* name;
        Rect rect;
        double scale;
        ImageFilter filter;
        double opacity;
        bool mirrored;
    };
    const Case cases[] = {
        {"a camera frame, scaled down, fast", {0, 0, 390, 844}, 3, ImageFilter::fast, 1, false},
        {"scaled up, smoothed, off the grid", {3.3, 7.1, 201.7, 143.9}, 2, ImageFilter::bilinear, 1, false},
        {"faded and mirrored", {0, 0, 320, 240}, 1, ImageFilter::bilinear, 0.6, true},
    };
    constexpr int kWidth = 90, kHeight = 160;
    // A skeleton-like drawing on nothing, and the same with a faint pixel in two opposite corners:
    // its shown box is all of it, so it is drawn whole; the two differ only near those corners.
    Canvas drawing(kWidth, kHeight, 1);
    drawing.fill(Path::ellipse({30.5, 60.2, 9.3, 17.2}), Color::rgb8(250, 40, 10));
    drawing.fill(Path::rect({55, 90, 1, 1}), Color::white());
    const Bitmap sparse = drawing.makeBitmap();
    std::vector<std::uint8_t> argb(sparse.data(), sparse.data() + sparse.bytesPerRow() * kHeight);
    argb[3] = 1;
    argb[argb.size() - 1] = 1;
    const Bitmap whole = Bitmap::fromPremultipliedARGB(std::move(argb), kWidth, kHeight);
    ASSERT_EQ(whole.shownBox(), (Bitmap::Box{0, 0, kWidth, kHeight}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto draw = [&](const Bitmap& picture) {
            Canvas canvas = Canvas::ofSize({400, 860}, c.scale);
            if (c.mirrored) {
                canvas.translate(400, 0);
                canvas.scaleBy(-1, 1);
            }
            canvas.drawImage(picture, c.rect, c.filter, ContentMode::stretch, c.opacity);
            return canvas.makeBitmap();
        };
        const Bitmap a = draw(sparse), b = draw(whole);
        const int tolerance = c.filter == ImageFilter::fast ? 0 : 2;
        int largest = 0;
        for (int y = 0; y < a.pixelHeight(); ++y) {
            for (int x = 0; x < a.pixelWidth(); ++x) {
                // Not where a faint corner pixel lands (within three picture pixels of it).
                const double px = x / c.scale, py = y / c.scale;
                const double reachX = 3 * c.rect.width() / kWidth + 1, reachY = 3 * c.rect.height() / kHeight + 1;
                auto near = [&](double cornerX, double cornerY) {
                    return std::abs(px - (c.mirrored ? 400 - cornerX : cornerX)) <= reachX && std::abs(py - cornerY) <= reachY;
                };
                if (near(c.rect.minX(), c.rect.minY()) || near(c.rect.maxX(), c.rect.maxY())) continue;
                const std::size_t at = a.bytesPerRow() * static_cast<std::size_t>(y) + 4 * static_cast<std::size_t>(x);
                for (int k = 0; k < 4; ++k) largest = std::max(largest, std::abs(a.data()[at + k] - b.data()[at + k]));
            }
        }
        EXPECT_LE(largest, tolerance);
        EXPECT_GT(std::count_if(a.data(), a.data() + a.bytesPerRow() * a.pixelHeight(), [](std::uint8_t v) { return v != 0; }), 40);
    }
    // Wholly transparent: nothing drawn.
    Canvas empty(40, 40);
    empty.drawImage(Bitmap::filled(20, 20, Color::clear()), {0, 0, 40, 40});
    EXPECT_EQ(empty.makeBitmap().shownBox(), Bitmap::Box{});
}

// An opaque picture blended normally is copied, not blended: the same pixels as blending, on the
// grid and off it (where its edges cover device pixels in part and mix with what lies under them).
TEST(Canvas, AnOpaquePictureGivesThePixelsBlendingWould) {
    struct Case {
        const char* name;
        Rect rect;
        double scale;
        ImageFilter filter;
    };
    const Case cases[] = {
        {"a camera frame, scaled down, fast", {0, 0, 390, 844}, 3, ImageFilter::fast},
        {"off the grid, fast", {3.3, 7.1, 201.7, 143.9}, 1, ImageFilter::fast},
        {"off the grid, smoothed", {3.3, 7.1, 201.7, 143.9}, 2, ImageFilter::bilinear},
    };
    constexpr int kWidth = 90, kHeight = 160;
    Canvas drawing(kWidth, kHeight, 1);
    drawing.fill(Path::rect({0, 0, kWidth, kHeight}), Color::rgb8(30, 120, 200));
    drawing.fill(Path::ellipse({30.5, 60.2, 29.3, 47.2}), Color::rgb8(250, 40, 10));
    const Bitmap opaque = drawing.makeBitmap();
    ASSERT_TRUE(opaque.isOpaque());
    // The same with one pixel that shows through, in the top left corner: blended as any picture.
    std::vector<std::uint8_t> argb(opaque.data(), opaque.data() + opaque.bytesPerRow() * kHeight);
    for (int k = 0; k < 4; ++k) argb[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(argb[static_cast<std::size_t>(k)] / 2);
    const Bitmap blended = Bitmap::fromPremultipliedARGB(std::move(argb), kWidth, kHeight);
    ASSERT_FALSE(blended.isOpaque());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto draw = [&](const Bitmap& picture) {
            Canvas canvas = Canvas::ofSize({400, 860}, c.scale);
            canvas.fill(Path::rect({0, 0, 400, 860}), Color::rgb8(20, 200, 90, 0.8));
            // Away from the top left corner, where the two pictures differ.
            canvas.clip(Path::rect({c.rect.minX() + c.rect.width() / 4, c.rect.minY() + c.rect.height() / 4, 400, 860}));
            canvas.drawImage(picture, c.rect, c.filter, ContentMode::stretch);
            return canvas.makeBitmap();
        };
        const Bitmap a = draw(opaque), b = draw(blended);
        EXPECT_TRUE(std::equal(a.data(), a.data() + a.bytesPerRow() * a.pixelHeight(), b.data()));
        // The picture's far edge mixes with what lay under it.
        EXPECT_NE(a.pixel(static_cast<int>(c.rect.maxX() * c.scale), static_cast<int>(c.rect.midY() * c.scale)),
                  a.pixel(static_cast<int>(c.rect.maxX() * c.scale) - 2, static_cast<int>(c.rect.midY() * c.scale)));
    }
}

namespace {

// A soft-edged mask and a scene that draws it scaled on a backdrop, maybe within a layer whose pixels
// start away from the canvas's.
Bitmap softMask(double inset) {
    Canvas mask(33, 21);
    mask.fill(Path::ellipse(Rect(inset, inset, 33 - 2 * inset, 21 - 2 * inset)), Color::black());
    return mask.makeBitmap();
}

// A mask opaque to its edges: where its rectangle is not on whole pixels, the clip to that rectangle
// alone makes the edge.
Bitmap solidMask() {
    Canvas mask(33, 21);
    mask.fill(Path::rect({0, 0, 33, 21}), Color::black());
    return mask.makeBitmap();
}

// How many bytes two drawings differ by.
std::size_t differingBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
}

struct TemplateScene {
    const Bitmap* image;
    Rect rect;
    Color paint;
    Color backdrop;
    bool inLayer = false;
};

std::vector<std::uint8_t> drawn(const TemplateScene& scene) {
    Canvas canvas(120, 90, 3);
    canvas.fill(Path::rect({0, 0, 40, 30}), scene.backdrop);
    if (scene.inLayer) canvas.beginTransparencyLayer(1, BlendMode::normal, Rect(7, 11, 100, 70));
    canvas.drawTemplateImage(*scene.image, scene.rect, scene.paint);
    if (scene.inLayer) canvas.endTransparencyLayer();
    const Bitmap bitmap = canvas.makeBitmap();
    return {bitmap.data(), bitmap.data() + bitmap.bytesPerRow() * bitmap.pixelHeight()};
}

// What a thread that has drawn nothing before gives.
std::vector<std::uint8_t> drawnFirst(const TemplateScene& scene) {
    std::vector<std::uint8_t> pixels;
    std::thread([&] { pixels = drawn(scene); }).join();
    return pixels;
}

}  // namespace

// A template drawn again at the same place keeps its filtered mask, and the mask painted in its
// colour; each row draws `before` twice (so its mask is kept), then `after` twice, which must come out
// as it does on a thread that never drew `before` (there the filtered mask is drawn straight).
TEST(Canvas, ATemplateDrawnAgainGivesWhatItsFirstDrawingGives) {
    const Bitmap wide = softMask(2), narrow = softMask(5), solid = solidMask();
    const Rect place(3.1, 2.7, 25.3, 16.1);
    struct Case {
        const char* name;
        TemplateScene before, after;
    };
    const Case cases[] = {
        {"the same place over a new backdrop", {&wide, place, red, blue}, {&wide, place, red, Color::white()}},
        {"another paint", {&wide, place, red, blue}, {&wide, place, blue, blue}},
        {"moved by a third of a pixel", {&wide, place, red, blue}, {&wide, place.offsetBy(1.0 / 9, 0), red, blue}},
        {"scaled a little", {&wide, place, red, blue}, {&wide, place.insetBy(0.2, 0.2), red, blue}},
        {"another image of the same size", {&wide, place, red, blue}, {&narrow, place, red, blue}},
        {"then within a layer", {&wide, place, red, blue}, {&wide, place, red, blue, true}},
        {"within a layer, then outside", {&wide, place, red, blue, true}, {&wide, place, red, blue}},
        {"opaque to its edges at fractional places", {&solid, place, red, blue}, {&solid, place, red, Color::white()}},
        {"opaque to its edges, within a layer", {&solid, place, red, blue, true}, {&solid, place, red, blue, true}},
        {"a translucent paint over a new backdrop", {&wide, place, Color{1, 0, 0, 0.45}, blue}, {&wide, place, Color{1, 0, 0, 0.45}, Color::white()}},
        {"opaque to its edges, a translucent paint", {&solid, place, Color{0, 0.4, 1, 0.6}, blue}, {&solid, place, Color{0, 0.4, 1, 0.6}, red}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawn(c.before);
        drawn(c.before);
        const auto first = drawnFirst(c.after);
        // Kept once it comes again, then drawn from what was kept.
        EXPECT_EQ(differingBytes(drawn(c.after), first), 0u);
        EXPECT_EQ(differingBytes(drawn(c.after), first), 0u);
    }
}
