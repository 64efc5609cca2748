// An opaque picture over the whole canvas is held back until something needs the pixels: whatever
// comes after it gives the pixels of drawing it at once, and a blur of the whole canvas works from the
// picture itself, drawing nothing it hides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/DrawingCounts.hpp"
#include "platform/graphics/FrameBuffers.hpp"
#include "platform/graphics/ProjectiveTransform.hpp"
#include "platform/graphics/SvgImage.hpp"
#include "platform/graphics/TextLayout.hpp"

using namespace platform;

namespace {

// An opaque picture with sharp edges, fine stripes and smooth gradients.
Bitmap scene(int width, int height) {
    Canvas canvas(width, height);
    canvas.fill(Path::rect({0, 0, static_cast<double>(width), static_cast<double>(height)}),
                LinearGradientPaint{Gradient({Color::rgb8(250, 220, 180), Color::rgb8(20, 40, 90)}), {0, 0},
                                    {static_cast<double>(width), static_cast<double>(height)}});
    for (int x = 0; x < width; x += 7) canvas.fill(Path::rect({static_cast<double>(x), 0, 2, height * 0.4}), Color::black());
    canvas.fill(Path::ellipse({width * 0.3, height * 0.45, width * 0.4, height * 0.3}), Color::rgb8(230, 30, 40));
    canvas.fill(Path::rect({width * 0.1, height * 0.8, width * 0.8, 3}), Color::white());
    return canvas.makeBitmap();
}

// The picture over all of a canvas, cut on either side, as the camera's picture fills a screen.
void drawCover(Canvas& canvas, const Bitmap& picture, ImageFilter filter = ImageFilter::fast) {
    const Size size = canvas.size();
    canvas.save();
    canvas.clip(Path::rect({0, 0, size.width, size.height}));
    canvas.drawImage(picture, {0, 0, size.width, size.height}, filter, ContentMode::aspectFill);
    canvas.restore();
}

int differingBytes(const Bitmap& a, const Bitmap& b) {
    int differing = 0;
    const std::size_t n = a.bytesPerRow() * static_cast<std::size_t>(a.pixelHeight());
    for (std::size_t i = 0; i < n; ++i) differing += a.data()[i] != b.data()[i];
    return differing;
}

struct Levels {
    int worst = 0;
    double mean = 0;
};

// How far apart two frames are, in levels of 255 of each colour component.
Levels levelsApart(const Bitmap& a, const Bitmap& b) {
    Levels out;
    long long total = 0, count = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const Pixel p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue), std::abs(p.alpha - q.alpha)}) {
                out.worst = std::max(out.worst, d);
                total += d;
                ++count;
            }
        }
    }
    out.mean = static_cast<double>(total) / static_cast<double>(count);
    return out;
}

const Color kDimming = Color::black().opacity(0.5);
const Color kMaterial = Color::rgb8(28, 28, 30, 0.72);

}  // namespace

// Whatever needs the pixels under a held picture draws it first, as it would have been drawn: every
// byte is the same as with the picture drawn at once.
TEST(CanvasCover, WhatComesAfterAHeldPictureGivesThePixelsOfDrawingItAtOnce) {
    const std::string document = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><circle cx="5" cy="5" r="4"/></svg>)";
    const SvgImage svg = SvgImage::decode({reinterpret_cast<const std::uint8_t*>(document.data()), document.size()});
    const Bitmap picture = scene(60, 90), other = scene(30, 20);
    const Size size{80, 100};
    struct Case {
        const char* name;
        std::function<void(Canvas&)> draw;
    };
    const Case cases[] = {
        {"nothing more", [](Canvas&) {}},
        {"a stroke", [](Canvas& c) { c.stroke(Path::ellipse({10, 10, 30, 20}), Color::white(), {3}); }},
        {"a fill of a part", [](Canvas& c) { c.fill(Path::rect({5, 5, 40, 30}), kDimming); }},
        {"a dimming, then a stroke",
         [](Canvas& c) {
             c.fill(Path::rect({0, 0, 80, 100}), kDimming);
             c.stroke(Path::rect({10, 10, 30, 30}), Color::white(), {2});
         }},
        {"two dimmings", [](Canvas& c) {
             c.fill(Path::rect({-5, 0, 90, 100}), kDimming);
             c.fill(Path::rect({0, 0, 80, 100}), Color::white().opacity(0.3), FillRule::evenOdd);
         }},
        {"an opaque fill over all", [](Canvas& c) { c.fill(Path::rect({0, 0, 80, 100}), Color::rgb8(10, 90, 200)); }},
        {"a gradient over all",
         [](Canvas& c) {
             c.fill(Path::rect({0, 0, 80, 100}), LinearGradientPaint{Gradient({Color::clear(), kDimming}), {0, 0}, {0, 100}});
         }},
        {"a text", [](Canvas& c) { c.drawText(TextLayout("Hold still", Font::body()), {4, 40}, Color::white()); }},
        {"a template picture", [&](Canvas& c) { c.drawTemplateImage(other, {10, 10, 30, 20}, Color::white()); }},
        {"a sprite", [&](Canvas& c) { c.drawSprite(other, {10, 10, 30, 20}); }},
        {"another picture over a part", [&](Canvas& c) { c.drawImage(other, {10, 10, 30, 20}); }},
        {"another picture over all", [&](Canvas& c) { drawCover(c, other); }},
        {"a layer",
         [](Canvas& c) {
             c.beginTransparencyLayer(0.5);
             c.fill(Path::rect({0, 0, 80, 100}), Color::white());
             c.endTransparencyLayer();
         }},
        {"a shadow", [](Canvas& c) {
             c.setShadow(Shadow{Color::black(), 6, {2, 2}});
             c.fill(Path::rect({0, 0, 80, 100}), kDimming);
         }},
        {"a mask",
         [](Canvas& c) {
             c.drawMasked([](Canvas& m) { m.fill(Path::rect({0, 0, 80, 100}), Color::white()); },
                          [](Canvas& m) { m.fill(Path::ellipse({10, 10, 50, 50}), Color::black()); });
         }},
        {"a projection",
         [](Canvas& c) {
             c.drawProjected([](Canvas& p) { p.fill(Path::rect({20, 20, 40, 40}), Color::white()); },
                             ProjectiveTransform::rotation3D(Angle::degrees(30), {0, 1, 0}, {40, 50}, 0, 200), {0, 0, 80, 100});
         }},
        {"an SVG", [&](Canvas& c) { svg.draw(c, {10, 10, 20, 20}); }},
        {"a narrow blur of all", [](Canvas& c) { c.blur({0, 0, 80, 100}, 3, kMaterial); }},
        {"a blur of all with its tint cut by the clip",
         [](Canvas& c) {
             c.clip(Path::rect({0, 0, 50.5, 100}));
             c.blur({0, 0, 80, 100}, 30, kMaterial);
         }},
    };
    for (const Case& c : cases) {
        for (ImageFilter filter : {ImageFilter::fast, ImageFilter::bilinear}) {
            SCOPED_TRACE(std::string(c.name) + (filter == ImageFilter::fast ? ", fast" : ", bilinear"));
            Canvas held = Canvas::ofSize(size, 1), plain = Canvas::ofSize(size, 1);
            plain.setHoldsCovers(false);
            for (Canvas* canvas : {&held, &plain}) {
                drawCover(*canvas, picture, filter);
                c.draw(*canvas);
            }
            // Read back, and composited into another canvas: each reads the pixels.
            Canvas heldCopy = Canvas::ofSize(size, 1), plainCopy = Canvas::ofSize(size, 1);
            heldCopy.drawLayer(held, 0, 0);
            plainCopy.drawLayer(plain, 0, 0);
            EXPECT_EQ(differingBytes(heldCopy.makeBitmap(), plainCopy.makeBitmap()), 0);
            EXPECT_EQ(differingBytes(held.makeBitmap(), plain.makeBitmap()), 0);
        }
    }
    // Pixels drawn into memory that is read once the canvas is gone.
    FrameBuffers heldFrames(size, 1), plainFrames(size, 1);
    const Bitmap fromHeld = heldFrames.draw(false, [&](Canvas& canvas) { drawCover(canvas, picture); });
    const Bitmap fromPlain = plainFrames.draw(false, [&](Canvas& canvas) {
        canvas.setHoldsCovers(false);
        drawCover(canvas, picture);
    });
    EXPECT_EQ(differingBytes(fromHeld, fromPlain), 0);
}

// A camera's picture under a dimming and a material over the whole screen (a phone at 3×): the blur
// works from the picture at its reduced size, so neither it nor the dimming is drawn at the screen's
// size and the material sets each pixel once (the plain way: the picture, the dimming, the blur
// reading and setting every pixel). It looks the same: within a level of 255, where a pixel's centre
// falls on the canvas's rounding of a boundary between two picture pixels.
TEST(CanvasCover, AMaterialOverAHeldPictureDrawsNothingItHides) {
    const Bitmap picture = scene(240, 427);
    for (double scale : {1.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const Size size{130, 281.3};
        Canvas held = Canvas::ofSize(size, scale), plain = Canvas::ofSize(size, scale);
        plain.setHoldsCovers(false);
        std::uint64_t passes[2] = {};
        Canvas* canvases[2] = {&held, &plain};
        for (int k = 0; k < 2; ++k) {
            Canvas& canvas = *canvases[k];
            const std::uint64_t before = DrawingCounts::ofThisThread().wholeCanvasPasses;
            const double pw = canvas.pixelWidth() / scale, ph = canvas.pixelHeight() / scale;
            drawCover(canvas, picture);
            canvas.fill(Path::rect({0, 0, pw, ph}), kDimming);
            canvas.blur({0, 0, pw, ph}, 30, kMaterial);
            passes[k] = DrawingCounts::ofThisThread().wholeCanvasPasses - before;
        }
        EXPECT_EQ(passes[0], 1u);
        EXPECT_EQ(passes[1], 4u);
        const Levels apart = levelsApart(held.makeBitmap(), plain.makeBitmap());
        EXPECT_LE(apart.worst, 1);
        EXPECT_LE(apart.mean, 0.01);
    }
}

// Materials over parts of the screen (two pages of material sliding, one beside the other) work from
// the held picture as one over all of it does: the picture is drawn only where something else needs
// it, what the blurs set stays as they set it, and the frame is within a level of the plain way's.
TEST(CanvasCover, MaterialsOverPartsOfAHeldPictureDrawOnlyWhatShows) {
    const Bitmap picture = scene(240, 427);
    struct Case {
        const char* name;
        std::function<void(Canvas&, double width, double height)> draw;
        std::uint64_t heldPasses;  // over the whole canvas, the blurs' own not counted
    };
    const Case cases[] = {
        {"two pages side by side",
         [](Canvas& c, double w, double h) {
             c.blur({0, 0, 47, h}, 30, kMaterial);
             c.blur({47, 0, w - 47, h}, 30, kMaterial);
         },
         0},
        {"two pages side by side, each with what it shows over its own part",
         [&](Canvas& c, double w, double h) {
             Canvas shown = Canvas::ofSize({20, 10}, 3);
             shown.fill(Path::roundedRect({0, 0, 20, 10}, 4), Color::rgb8(47, 166, 106));
             c.blur({0, 0, 47, h}, 30, kMaterial);
             c.fill(Path::rect({0, 0, 47, h}), kDimming);
             c.drawPicture(shown, AffineTransform::translation(30, 600));
             c.blur({47, 0, w - 47, h}, 30, kMaterial);
             c.fill(Path::roundedRect({60, 200, 40, 20}, 6), Color::rgb8(47, 166, 106));
         },
         0},
        {"a page, then a fill reaching past it",
         [](Canvas& c, double, double h) {
             c.blur({0, 0, 47, h}, 30, kMaterial);
             c.fill(Path::rect({40, 10, 20, 20}), kDimming);
         },
         2},
        {"two pages one over the other, then a stroke",
         [](Canvas& c, double w, double h) {
             c.blur({0, 0, w, 100}, 30, kMaterial);
             c.blur({0, 100, w, h - 100}, 30, kMaterial);
             c.stroke(Path::rect({10, 10, 30, 30}), Color::white(), {2});
         },
         0},
        {"a part, then a stroke",
         [](Canvas& c, double, double) {
             c.blur({20, 30, 60, 90}, 30, kMaterial);
             c.stroke(Path::rect({10, 10, 30, 30}), Color::white(), {2});
         },
         2},
        {"a part, then a dimming over all",
         [](Canvas& c, double w, double h) {
             c.blur({20, 30, 60, 90}, 30, kMaterial);
             c.fill(Path::rect({0, 0, w, h}), kDimming);
         },
         3},
        {"a part untinted, then another picture over a part",
         [&](Canvas& c, double, double) {
             c.blur({20, 30, 60, 90}, 30, std::nullopt);
             c.drawImage(picture, {40, 40, 30, 40});
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas held = Canvas::ofSize({130, 281.3}, 3), plain = Canvas::ofSize({130, 281.3}, 3);
        plain.setHoldsCovers(false);
        std::uint64_t passes = 0;
        for (Canvas* canvas : {&held, &plain}) {
            const std::uint64_t before = DrawingCounts::ofThisThread().wholeCanvasPasses;
            const double w = canvas->pixelWidth() / 3.0, h = canvas->pixelHeight() / 3.0;
            drawCover(*canvas, picture);
            canvas->fill(Path::rect({0, 0, w, h}), kDimming);
            c.draw(*canvas, w, h);
            const Bitmap frame = canvas->makeBitmap();
            if (canvas == &held) passes = DrawingCounts::ofThisThread().wholeCanvasPasses - before;
        }
        EXPECT_EQ(passes, c.heldPasses);
        const Levels apart = levelsApart(held.makeBitmap(), plain.makeBitmap());
        EXPECT_LE(apart.worst, 1);
        EXPECT_LE(apart.mean, 0.01);
    }
}

// Where two pages of material meet between pixels, the pixel they share is the material's, as each
// side of it is: laid as two fills of part of a pixel each, the tint would let a light line through.
TEST(CanvasCover, MaterialsMeetingBetweenPixelsLeaveNoLightLine) {
    Canvas canvas = Canvas::ofSize({130, 281}, 3);
    drawCover(canvas, scene(240, 427));
    const double seam = 47.2;  // 141.6 pixels
    canvas.blur({0, 0, seam, 281}, 30, kMaterial);
    canvas.blur({seam, 0, 130 - seam, 281}, 30, kMaterial);
    const Bitmap frame = canvas.makeBitmap();
    int lighter = 0;
    for (int y = 0; y < frame.pixelHeight(); ++y) {
        const Pixel left = frame.pixel(140, y), shared = frame.pixel(141, y), right = frame.pixel(142, y);
        for (auto component : {&Pixel::red, &Pixel::green, &Pixel::blue}) {
            lighter = std::max(lighter, shared.*component - std::max(left.*component, right.*component));
        }
    }
    EXPECT_EQ(lighter, 0);  // 85 levels the plain way
}
