#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/PaddedImages.hpp"

using namespace platform;

namespace {

// A picture with soft, uneven content to its edges (premultiplied), large enough to be padded.
Bitmap unevenPicture(int width, int height, std::uint32_t seed) {
    Canvas canvas(width, height);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    canvas.fill(Path::rect({0, 0, static_cast<double>(width), static_cast<double>(height)}), Color{unit(random), unit(random), unit(random), 0.7});
    for (int i = 0; i < 12; ++i) {
        const double x = unit(random) * width, y = unit(random) * height, r = 4 + unit(random) * width / 3;
        canvas.fill(Path::ellipse({x - r, y - r, 2 * r, 2 * r}), Color{unit(random), unit(random), unit(random), unit(random)});
    }
    return canvas.makeBitmap();
}

struct Drawing {
    double ctmScale;                 // points to pixels
    double x, y, width, height;      // where the picture is stretched, in points
    double offsetX, offsetY;         // the target's device offset (a group starting further in)
    bool alphaOnly;                  // a template's mask (A8, whole-pixel clip) or a tinted drawing
    cairo_filter_t filter;
};

// The picture stretched over the drawing's rectangle, sampled from `surface` moved by `padding`, as
// the canvas draws it: a mask on an A8 target within the whole pixels the rectangle touches, or a
// colour painted through the picture within the rectangle itself on a backdrop.
std::vector<std::uint8_t> drawn(const Bitmap& picture, cairo_surface_t* surface, int padding, const Drawing& d) {
    const int w = 160, h = 140;
    cairo_surface_t* target = cairo_image_surface_create(d.alphaOnly ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_set_device_offset(target, d.offsetX, d.offsetY);
    cairo_t* cr = cairo_create(target);
    if (!d.alphaOnly) {
        cairo_set_source_rgb(cr, 0.2, 0.5, 0.7);
        cairo_paint(cr);
    }
    cairo_scale(cr, d.ctmScale, d.ctmScale);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, picture.pixelWidth() / d.width, picture.pixelHeight() / d.height);
    cairo_matrix_translate(&m, -d.x, -d.y);
    if (padding > 0) {
        cairo_matrix_t by;
        cairo_matrix_init_translate(&by, padding, padding);
        cairo_matrix_multiply(&m, &m, &by);
    }
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, d.filter);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    if (d.alphaOnly) {
        double x0 = d.x * d.ctmScale, y0 = d.y * d.ctmScale;
        double x1 = (d.x + d.width) * d.ctmScale, y1 = (d.y + d.height) * d.ctmScale;
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, std::floor(x0 + d.offsetX) - d.offsetX, std::floor(y0 + d.offsetY) - d.offsetY,
                        std::ceil(x1 + d.offsetX) - std::floor(x0 + d.offsetX), std::ceil(y1 + d.offsetY) - std::floor(y0 + d.offsetY));
        cairo_clip(cr);
        cairo_scale(cr, d.ctmScale, d.ctmScale);
        cairo_set_source_rgb(cr, 0, 0, 0);
    } else {
        cairo_rectangle(cr, d.x, d.y, d.width, d.height);
        cairo_clip(cr);
        cairo_set_source_rgba(cr, 0.9, 0.2, 0.1, 0.8);
    }
    cairo_mask(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    const std::uint8_t* data = cairo_image_surface_get_data(target);
    std::vector<std::uint8_t> bytes(data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(target)) * h);
    cairo_surface_destroy(target);
    return bytes;
}

}  // namespace

// Drawn pixel for pixel (as a template rendered at the canvas's scale is), a picture sampled from its
// padded copy, moved by the padding, draws the very bytes it draws sampled from itself with its edges
// repeated: at fractional places, at 1, 2 and 3 pixels a point, filtered either way, as a mask and
// tinted, on the canvas and within a group.
TEST(PaddedImages, APaddedCopyDrawsWhatThePictureDraws) {
    std::mt19937 random(40);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int k = 0; k < 60; ++k) {
        const Bitmap picture = unevenPicture(130 + k % 5 * 17, 128 + k % 3 * 23, static_cast<std::uint32_t>(k));
        cairo_surface_t* plain = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(picture.data()), CAIRO_FORMAT_ARGB32,
                                                                     picture.pixelWidth(), picture.pixelHeight(),
                                                                     static_cast<int>(picture.bytesPerRow()));
        PaddedImages padded;
        cairo_surface_t* copy = padded.padded(picture);
        ASSERT_NE(copy, nullptr);
        const double scale = 1 + k % 3;
        const double size = 1 / scale;  // points per picture pixel: pixel for pixel
        const Drawing d{scale,
                        -10 + unit(random) * 60,
                        -10 + unit(random) * 50,
                        picture.pixelWidth() * size,
                        picture.pixelHeight() * size,
                        k % 4 == 3 ? -std::floor(unit(random) * 30) : 0,
                        k % 4 == 3 ? -std::floor(unit(random) * 20) : 0,
                        k % 2 == 0,
                        k % 5 == 4 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR};
        SCOPED_TRACE(::testing::Message() << "drawing " << k);
        EXPECT_EQ(drawn(picture, copy, PaddedImages::kPadding, d), drawn(picture, plain, 0, d));
        cairo_surface_destroy(plain);
    }
}

// A picture is copied once while it is drawn again and again; small ones are not copied.
TEST(PaddedImages, KeepsTheCopiesOfTheLastFewLargePictures) {
    PaddedImages padded;
    const Bitmap small = Bitmap::filled(60, 60, Color::black());
    EXPECT_EQ(padded.padded(small), nullptr);
    std::vector<Bitmap> large;
    for (std::size_t i = 0; i <= PaddedImages::kKept; ++i) large.push_back(Bitmap::filled(200, 150, Color::black()));
    cairo_surface_t* first = padded.padded(large[0]);
    ASSERT_NE(first, nullptr);
    // Held here too, so that a copy made again cannot take its address.
    cairo_surface_reference(first);
    EXPECT_EQ(cairo_image_surface_get_width(first), 200 + 2 * PaddedImages::kPadding);
    EXPECT_EQ(padded.padded(large[0]), first);
    for (std::size_t i = 1; i < PaddedImages::kKept; ++i) padded.padded(large[i]);
    EXPECT_EQ(padded.padded(large[0]), first) << "among the last few";
    for (std::size_t i = 1; i <= PaddedImages::kKept; ++i) padded.padded(large[i]);
    EXPECT_EQ(cairo_surface_get_reference_count(first), 1u) << "let go once the last few were others";
    cairo_surface_t* again = padded.padded(large[0]);
    EXPECT_NE(again, nullptr);
    EXPECT_NE(again, first) << "made again";
    cairo_surface_destroy(first);
}

// The canvas draws a large template pixel for pixel (from its padded copy) as Cairo draws it from the
// picture itself: the first time (masked straight) and again (from the kept mask).
TEST(PaddedImages, ACanvasDrawsALargeTemplateAsThePictureItself) {
    const Bitmap picture = unevenPicture(210, 150, 7);
    const Rect place(10.37, 20.71, 70, 50);  // 210 × 150 pixels at 3 a point
    cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 240);
    {
        cairo_t* cr = cairo_create(expected);
        cairo_scale(cr, 3, 3);
        cairo_surface_t* plain = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(picture.data()), CAIRO_FORMAT_ARGB32,
                                                                     picture.pixelWidth(), picture.pixelHeight(),
                                                                     static_cast<int>(picture.bytesPerRow()));
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(plain);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, picture.pixelWidth() / place.width(), picture.pixelHeight() / place.height());
        cairo_matrix_translate(&m, -place.minX(), -place.minY());
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, place.minX(), place.minY(), place.width(), place.height());
        cairo_clip(cr);
        cairo_set_source_rgba(cr, 0.9, 0.2, 0.1, 1);
        cairo_mask(cr, pattern);
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(plain);
        cairo_destroy(cr);
        cairo_surface_flush(expected);
    }
    const std::uint8_t* want = cairo_image_surface_get_data(expected);
    for (int time = 0; time < 3; ++time) {
        SCOPED_TRACE(time);
        Canvas canvas(300, 240, 3);
        canvas.drawTemplateImage(picture, place, Color{0.9, 0.2, 0.1, 1});
        const Bitmap got = canvas.makeBitmap();
        int differing = 0;
        for (int y = 0; y < 240; ++y) {
            differing += std::memcmp(got.data() + static_cast<std::size_t>(y) * got.bytesPerRow(),
                                     want + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(expected), 300 * 4) != 0;
        }
        EXPECT_EQ(differing, 0) << "rows";
    }
    cairo_surface_destroy(expected);
}
