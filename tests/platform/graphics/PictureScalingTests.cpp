// An opaque picture scaled over a whole canvas by its own pass gives the bytes the canvas's picture
// pattern gives, nearest or bilinear, whatever the scale, offset and size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/PictureScaling.hpp"

using namespace platform;

namespace {

// Noise: every weight and every edge shows in the bytes.
Bitmap noise(int width, int height, std::mt19937& random) {
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < bgra.size(); ++i) bgra[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(random());
    return Bitmap::fromBGRA(bgra.data(), width, height, static_cast<std::size_t>(width) * 4);
}

struct Geometry {
    int canvasWidth, canvasHeight;
    AffineTransform ctm;
    Rect dest;
};

// The canvas's own drawing of the picture through its pattern, then ours into plain memory.
std::vector<std::uint8_t> drawnByCanvas(const Bitmap& picture, const Geometry& g, ImageFilter filter) {
    Canvas canvas(g.canvasWidth, g.canvasHeight, 1);
    canvas.setHoldsCovers(false);
    canvas.concatenate(g.ctm);
    canvas.drawImage(picture, g.dest, filter);
    const Bitmap drawn = canvas.makeBitmap();
    return {drawn.data(), drawn.data() + drawn.bytesPerRow() * static_cast<std::size_t>(drawn.pixelHeight())};
}

std::vector<std::uint8_t> scaledOurselves(const Bitmap& picture, const Geometry& g, ImageFilter filter, bool& drawn) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(g.canvasWidth) * g.canvasHeight * 4, 7);
    drawn = scalePictureOnto(picture, g.dest, g.ctm, filter, PixelPlane{pixels.data(), g.canvasWidth, g.canvasHeight, g.canvasWidth * 4});
    return pixels;
}

}  // namespace

// Pictures smaller and larger than the canvas, laid on rectangles that cover it with room to spare
// on either side, under scales whole and not, the same or not across and down, with offsets.
TEST(PictureScaling, GivesTheBytesOfTheCanvasPattern) {
    std::mt19937 random(2026);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    const double scales[] = {1, 2, 3, 2.625, 1.5, 0.75};
    int checked = 0;
    for (int k = 0; k < 240; ++k) {
        const double sx = scales[k % 6], sy = k % 5 == 0 ? scales[(k / 6) % 6] : sx;
        const int width = 8 + static_cast<int>(random() % 90), height = 8 + static_cast<int>(random() % 90);
        const int pictureWidth = 4 + static_cast<int>(random() % (k % 3 == 0 ? 200 : 60));
        const int pictureHeight = 4 + static_cast<int>(random() % (k % 3 == 0 ? 200 : 60));
        const double tx = k % 4 == 0 ? uniform(-6, 6) : k % 4 == 1 ? std::floor(uniform(-6, 6)) : 0;
        const double ty = k % 4 == 2 ? uniform(-6, 6) : 0;
        // The canvas in user space, then a rectangle over it: all of it, or more on either side.
        const double left = -tx / sx, top = -ty / sy, right = (width - tx) / sx, bottom = (height - ty) / sy;
        const double more = k % 7 == 0 ? 0 : uniform(0, 0.4);
        const Rect dest(left - (right - left) * more * uniform(0, 1), top - (bottom - top) * more * uniform(0, 1),
                        (right - left) * (1 + more), (bottom - top) * (1 + more));
        const Geometry g{width, height, AffineTransform(sx, 0, 0, sy, tx, ty), dest};
        if (dest.maxX() < right || dest.maxY() < bottom) continue;
        const Bitmap picture = noise(pictureWidth, pictureHeight, random);
        for (ImageFilter filter : {ImageFilter::fast, ImageFilter::bilinear}) {
            bool drawn = false;
            const std::vector<std::uint8_t> ours = scaledOurselves(picture, g, filter, drawn);
            if (!drawn) continue;  // left to the pattern (a unity scale)
            ++checked;
            SCOPED_TRACE("case " + std::to_string(k) + (filter == ImageFilter::fast ? ", nearest" : ", bilinear"));
            EXPECT_TRUE(ours == drawnByCanvas(picture, g, filter));
        }
    }
    EXPECT_GT(checked, 400);
}

// A camera's picture (720 × 1280) filling a phone's screen at 3×, cut at the sides.
TEST(PictureScaling, GivesTheBytesOfTheCanvasPatternForACameraPictureOnAPhone) {
    std::mt19937 random(7);
    const Bitmap picture = noise(720, 1280, random);
    const double fill = std::max(390.0 / 720, 844.0 / 1280);
    const Geometry g{1170, 2532, AffineTransform::scale(3, 3), Rect((390 - 720 * fill) / 2, (844 - 1280 * fill) / 2, 720 * fill, 1280 * fill)};
    for (ImageFilter filter : {ImageFilter::fast, ImageFilter::bilinear}) {
        bool drawn = false;
        const std::vector<std::uint8_t> ours = scaledOurselves(picture, g, filter, drawn);
        ASSERT_TRUE(drawn);
        EXPECT_TRUE(ours == drawnByCanvas(picture, g, filter));
    }
}

// What the pattern draws another way is left to it, the canvas untouched: a turn, a mirror, a
// picture whose pixels are the canvas's.
TEST(PictureScaling, LeavesToThePatternWhatItDrawsAnotherWay) {
    std::mt19937 random(3);
    const Bitmap picture = noise(40, 30, random);
    const Geometry cases[] = {
        {40, 30, AffineTransform(0.9, 0.1, -0.1, 0.9, 0, 0), Rect(-5, -5, 50, 40)},
        {40, 30, AffineTransform(-2, 0, 0, 2, 40, 0), Rect(0, 0, 20, 15)},
        {40, 30, AffineTransform::identity(), Rect(0, 0, 40, 30)},
        {40, 30, AffineTransform::scale(2, 2), Rect(0, 0, 20, 15)},
    };
    for (const Geometry& g : cases) {
        bool drawn = true;
        const std::vector<std::uint8_t> pixels = scaledOurselves(picture, g, ImageFilter::bilinear, drawn);
        EXPECT_FALSE(drawn);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t b) { return b == 7; }));
    }
}
