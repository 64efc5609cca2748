// The block means of a picture worked out from its own pixels against those of the pixels the canvas
// draws from it: the picture drawn over a canvas, then each block's rounded mean, one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/graphics/BlockMeans.hpp"
#include "platform/graphics/Canvas.hpp"

using namespace platform;

namespace {

// An opaque picture that varies everywhere: noise over gradients, with sharp bars of black and white.
Bitmap picture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>(y * width + x) * 4];
            const bool bar = (x / 3 + y / 5) % 4 == 0;
            for (int c = 0; c < 3; ++c) {
                const int base = (x * 255 / width + y * (c + 1) * 60 / height + static_cast<int>(random() % 40)) % 256;
                p[c] = static_cast<std::uint8_t>(bar ? (c == 1 ? 255 : 0) : base);
            }
            p[3] = 255;
        }
    }
    return Bitmap::fromPremultipliedARGB(std::move(pixels), width, height);
}

// Each factor × factor block's rounded mean of the pixels drawn (the last ones partial), as
// BoxBlur::applyReduced takes them.
std::vector<std::uint8_t> meansOfDrawn(const Bitmap& drawn, int factor) {
    const int width = drawn.pixelWidth(), height = drawn.pixelHeight();
    const int lw = (width + factor - 1) / factor, lh = (height + factor - 1) / factor;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(lw * lh * 4));
    for (int by = 0; by < lh; ++by) {
        for (int bx = 0; bx < lw; ++bx) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0, count = 0;
                for (int y = by * factor; y < std::min(height, (by + 1) * factor); ++y) {
                    for (int x = bx * factor; x < std::min(width, (bx + 1) * factor); ++x, ++count) {
                        sum += drawn.data()[static_cast<std::size_t>(y) * drawn.bytesPerRow() + static_cast<std::size_t>(x * 4 + c)];
                    }
                }
                out[static_cast<std::size_t>((by * lw + bx) * 4 + c)] = static_cast<std::uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return out;
}

}  // namespace

// Pictures larger and smaller than the canvas, cut on either side or within it, nearest and
// bilinear, canvases whose last blocks are partial: every mean within a level of the drawn pixels'
// (the canvas samples at positions rounded to 1/65536 of a picture pixel, its bilinear weights to
// 1/128: a pixel on a boundary may take the other picture pixel).
TEST(BlockMeans, AreTheMeansOfThePixelsTheCanvasDrawsFromThePicture) {
    struct Case {
        int pictureWidth, pictureHeight;
        int canvasWidth, canvasHeight;
        double scale;
        Rect dest;  // in points
        ImageFilter filter;
        int factor;
    };
    const Case cases[] = {
        // A camera picture filling a phone screen at 3×, cut equally on both sides.
        {120, 214, 195, 422, 1, {-9.6, 0, 214.4, 422}, ImageFilter::fast, 8},
        {120, 214, 195, 422, 1, {-9.6, 0, 214.4, 422}, ImageFilter::bilinear, 8},
        {72, 128, 117, 253, 3, {-4.1, 0, 47.2, 84.4}, ImageFilter::fast, 6},
        // Larger than the canvas, shrunk; at one pixel a pixel; off whole pixels.
        {300, 200, 101, 67, 1, {0, 0, 101, 67}, ImageFilter::fast, 3},
        {300, 200, 101, 67, 1, {0, 0, 101, 67}, ImageFilter::bilinear, 3},
        {64, 48, 64, 48, 2, {0, 0, 32, 24}, ImageFilter::bilinear, 2},
        {50, 40, 77, 61, 1, {-3.3, -2.7, 83.9, 66.1}, ImageFilter::bilinear, 5},
        {50, 40, 77, 61, 1, {-3.3, -2.7, 83.9, 66.1}, ImageFilter::fast, 5},
    };
    unsigned seed = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pictureWidth << "×" << c.pictureHeight << " on " << c.canvasWidth << "×"
                                        << c.canvasHeight << ", factor " << c.factor << ", filter " << static_cast<int>(c.filter));
        const Bitmap image = picture(c.pictureWidth, c.pictureHeight, seed++);
        Canvas canvas(c.canvasWidth, c.canvasHeight, c.scale);
        canvas.setHoldsCovers(false);
        canvas.drawImage(image, c.dest, c.filter);
        const std::vector<std::uint8_t> expected = meansOfDrawn(canvas.makeBitmap(), c.factor);

        // A pixel's centre in points, then in the picture's pixels.
        const double sx = c.pictureWidth / (c.dest.width() * c.scale), sy = c.pictureHeight / (c.dest.height() * c.scale);
        const PictureSampling sampling{sx, -c.dest.minX() * c.scale * sx, sy, -c.dest.minY() * c.scale * sy, c.filter};
        const std::vector<std::uint8_t> actual = BlockMeans::ofPicture(image, sampling, c.factor, c.canvasWidth, c.canvasHeight);
        ASSERT_EQ(actual.size(), expected.size());
        int worst = 0, differing = 0;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            worst = std::max(worst, std::abs(actual[i] - expected[i]));
            differing += actual[i] != expected[i];
        }
        EXPECT_LE(worst, 1);
        // The nearest pixels are the canvas's own but on boundaries; bilinear pixels are each rounded
        // to a level by the canvas before they are averaged, which moves a third of the means by one.
        if (c.filter == ImageFilter::fast) {
            EXPECT_LE(differing * 100, static_cast<int>(actual.size())) << differing << " of " << actual.size();
        }
    }
}
