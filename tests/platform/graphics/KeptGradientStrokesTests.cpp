// A stroke painted with a linear gradient, drawn again where it was drawn before, is laid from what it
// adds to each pixel: every byte as Cairo strokes it, over any backdrop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/KeptGradientStrokes.hpp"

using namespace platform;

namespace {

struct Stroke {
    int width, height;
    double scale;
    Path path;
    StrokeStyle style;
    LinearGradientPaint paint;
    Rect clip;  // in points, on whole pixels
};

// Premultiplied pixels: opaque, translucent or partly transparent, with noise a stroke's rounding shows.
Bitmap backdrop(int width, int height, double scale, int kind, std::mt19937& random) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const int alpha = kind == 0 ? 255 : kind == 1 ? byte(random) : (byte(random) < 128 ? 0 : byte(random));
        for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<std::uint8_t>(alpha == 0 ? 0 : byte(random) % (alpha + 1));
        pixels[i + 3] = static_cast<std::uint8_t>(alpha);
    }
    return Bitmap::fromPremultipliedARGB(std::move(pixels), width, height, scale);
}

// The stroke over the backdrop, drawn on the calling thread.
Bitmap draw(const Stroke& s, const Bitmap& under) {
    Canvas canvas(s.width, s.height, s.scale);
    const Size size = canvas.size();
    canvas.drawImage(under, {0, 0, size.width, size.height}, ImageFilter::fast, ContentMode::stretch);
    canvas.save();
    canvas.clip(Path::rect(s.clip));
    canvas.stroke(s.path, s.paint, s.style);
    canvas.restore();
    return canvas.makeBitmap();
}

// As Cairo strokes it: on a thread of its own, which has kept nothing.
Bitmap drawnByCairo(const Stroke& s, const Bitmap& under) {
    Bitmap out;
    std::thread([&] { out = draw(s, under); }).join();
    return out;
}

int differingBytes(const Bitmap& a, const Bitmap& b) {
    int differing = 0;
    const std::size_t n = a.bytesPerRow() * static_cast<std::size_t>(a.pixelHeight());
    for (std::size_t i = 0; i < n; ++i) differing += a.data()[i] != b.data()[i];
    return differing;
}

Color randomColor(std::mt19937& random, bool opaque) {
    std::uniform_real_distribution<double> unit(0, 1);
    return Color(unit(random), unit(random), unit(random), opaque ? 1 : unit(random));
}

Stroke randomStroke(std::mt19937& random, int index) {
    std::uniform_real_distribution<double> unit(0, 1);
    Stroke s;
    s.scale = 1 + index % 3;
    s.width = 40 + static_cast<int>(unit(random) * 160);
    s.height = 40 + static_cast<int>(unit(random) * 160);
    const double w = s.width / s.scale, h = s.height / s.scale;
    const Rect box{unit(random) * w * 0.3, unit(random) * h * 0.3, w * (0.3 + unit(random) * 0.6), h * (0.3 + unit(random) * 0.6)};
    switch (index % 4) {
        case 0: s.path = Path::roundedRect(box, std::min(box.width(), box.height()) * unit(random) * 0.5); break;
        case 1: s.path = Path::ellipse(box); break;
        case 2: s.path = Path::rect(box); break;
        default: {
            s.path.moveTo({box.minX(), box.maxY()});
            s.path.addCurveTo({box.maxX(), box.minY()}, {box.minX(), box.minY()}, {box.maxX(), box.maxY()});
            s.path.addLineTo({box.midX(), box.midY()});
        }
    }
    s.style.lineWidth = 0.3 + unit(random) * 6;
    s.style.lineCap = static_cast<LineCap>(index % 3);
    s.style.lineJoin = static_cast<LineJoin>((index / 3) % 3);
    if (index % 5 == 4) s.style.dash = {1 + unit(random) * 6, 0.5 + unit(random) * 4};
    std::vector<Color> colors;
    const int stops = 2 + index % 3;
    for (int i = 0; i < stops; ++i) colors.push_back(randomColor(random, index % 2 == 0));
    s.paint = {Gradient(colors), {unit(random) * w, unit(random) * h}, {unit(random) * w, unit(random) * h}};
    // Whole pixels: all of the canvas, or a part that may cut the stroke.
    if (index % 3 == 2) {
        const int x0 = static_cast<int>(unit(random) * s.width / 2), y0 = static_cast<int>(unit(random) * s.height / 2);
        const int x1 = x0 + 1 + static_cast<int>(unit(random) * (s.width - x0 - 1));
        const int y1 = y0 + 1 + static_cast<int>(unit(random) * (s.height - y0 - 1));
        s.clip = {x0 / s.scale, y0 / s.scale, (x1 - x0) / s.scale, (y1 - y0) / s.scale};
    } else {
        s.clip = {0, 0, w, h};
    }
    return s;
}

}  // namespace

// Drawn a second and third time over other backdrops, the stroke is laid from what is kept and gives
// Cairo's bytes; moved by a fraction of a pixel, it is stroked again.
TEST(KeptGradientStrokes, LaidAgainGivesCairosBytesOverAnyBackdrop) {
    std::mt19937 random(40);
    for (int index = 0; index < 90; ++index) {
        const Stroke s = randomStroke(random, index);
        SCOPED_TRACE("case " + std::to_string(index));
        std::vector<Bitmap> unders;
        for (int kind = 0; kind < 3; ++kind) unders.push_back(backdrop(s.width, s.height, s.scale, kind, random));
        Stroke moved = s;
        moved.path = s.path.transformed(AffineTransform::translation(0.25 / s.scale, 0));
        std::thread([&] {
            for (int round = 0; round < 3; ++round) {
                const Bitmap laid = draw(s, unders[static_cast<std::size_t>(round)]);
                EXPECT_EQ(differingBytes(laid, drawnByCairo(s, unders[static_cast<std::size_t>(round)])), 0) << "round " << round;
                EXPECT_EQ(KeptGradientStrokes::ofThisThread().kept(), round == 0 ? 0u : 1u) << "round " << round;
            }
            EXPECT_EQ(differingBytes(draw(moved, unders[0]), drawnByCairo(moved, unders[0])), 0) << "moved";
            EXPECT_EQ(KeptGradientStrokes::ofThisThread().kept(), 1u) << "moved, drawn once";
        }).join();
    }
}

// A card's outline as the screen draws it: 2 points wide in the outline gradient round a card at 3×,
// over a camera picture, kept from the second frame.
TEST(KeptGradientStrokes, ACardsOutlineOverTheCameraPicture) {
    std::mt19937 random(3);
    Stroke s;
    s.scale = 3;
    s.width = 1170;
    s.height = 900;
    s.path = Path::roundedRect({16.5, 20, 357, 260}, 24);
    s.style.lineWidth = 2;
    s.paint = {Gradient({Color::rgb8(79, 216, 222), Color::rgb8(47, 166, 106), Color::rgb8(95, 104, 117)}), {16.5, 150}, {373.5, 150}};
    s.clip = {0, 0, 390, 300};
    std::thread([&] {
        for (int frame = 0; frame < 3; ++frame) {
            const Bitmap under = backdrop(s.width, s.height, s.scale, 0, random);
            EXPECT_EQ(differingBytes(draw(s, under), drawnByCairo(s, under)), 0) << "frame " << frame;
        }
        EXPECT_EQ(KeptGradientStrokes::ofThisThread().kept(), 1u);
    }).join();
}
