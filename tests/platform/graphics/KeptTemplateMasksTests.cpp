#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <vector>

#include "platform/graphics/KeptTemplateMasks.hpp"

using namespace platform;

namespace {

// A key for the image drawn at `place` (a 4-point square at x = place) with no transform.
KeptTemplateMasks::Key keyAt(const Bitmap& image, int place) {
    return {image.data(), image.pixelWidth(), image.pixelHeight(), ImageFilter::bilinear,
            {1, 0, 0, 1, 0, 0}, {static_cast<double>(place), 0, 4, 4}, {0, 0}, place + 4, 4};
}

struct Pattern {
    cairo_pattern_t* pattern = cairo_pattern_create_rgba(0, 0, 0, 1);
    ~Pattern() { cairo_pattern_destroy(pattern); }
};

}  // namespace

// A mask is kept from the second time its key is asked for, and only while it is among the few used
// last; a key asked once is remembered among the last few asked.
TEST(KeptTemplateMasks, KeepsWhatIsDrawnTwiceAmongTheLastFew) {
    const Bitmap image = Bitmap::filled(2, 2, Color::black());
    const int asked = static_cast<int>(KeptTemplateMasks::kAsked), kept = static_cast<int>(KeptTemplateMasks::kKept);
    // Each row asks for the keys at these places in turn; the last ask gives a mask or not.
    auto others = [](int from, int count, int times) {
        std::vector<int> places;
        for (int i = 0; i < count; ++i) places.insert(places.end(), times, from + i);
        return places;
    };
    auto join = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<int> places;
        bool masked;
    };
    const Case cases[] = {
        {"asked once", {0}, false},
        {"asked twice", {0, 0}, true},
        {"asked again once kept", {0, 0, 0}, true},
        {"asked again behind as many others as are remembered", join(join({0}, others(1, asked, 1)), {0}), false},
        {"asked again behind one other fewer", join(join({0}, others(1, asked - 1, 1)), {0}), true},
        {"kept, then as many others kept", join(join({0, 0}, others(1, kept, 2)), {0}), false},
        {"kept, then one other fewer kept", join(join({0, 0}, others(1, kept - 1, 2)), {0}), true},
        {"kept and used again before the others", join(join(join({0, 0}, others(1, kept - 1, 2)), {0}), join(others(10, 1, 2), {0})),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeptTemplateMasks masks;
        Pattern black;
        cairo_surface_t* last = nullptr;
        for (int place : c.places) last = masks.mask(keyAt(image, place), image, black.pattern);
        EXPECT_EQ(last != nullptr, c.masked);
    }
}

// The mask holds the pattern's alpha over the whole pixels the image's rectangle touches and nothing
// beyond, whatever the pattern reaches: the drawing clips to the rectangle itself.
TEST(KeptTemplateMasks, AMaskCoversTheWholePixelsItsRectangleTouches) {
    const Bitmap image = Bitmap::filled(2, 2, Color::black());
    struct Case {
        const char* name;
        double offsetX, offsetY;  // the target's device offset (a layer that starts further in)
    };
    const Case cases[] = {{"on the canvas", 0, 0}, {"in a layer", -1, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Beyond the image its edges repeat, as they do for a template drawn filtered.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(image.data()),
                                                                       CAIRO_FORMAT_ARGB32, 2, 2, static_cast<int>(image.bytesPerRow()));
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_surface_destroy(surface);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, 0.5, 0.5);
        cairo_matrix_translate(&m, -1.5, -1.5);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        const KeptTemplateMasks::Key key{image.data(), 2, 2, ImageFilter::bilinear, {1, 0, 0, 1, 0, 0}, {1.5, 1.5, 4, 4},
                                         {c.offsetX, c.offsetY}, 8, 8};
        KeptTemplateMasks masks;
        masks.mask(key, image, pattern);
        cairo_surface_t* mask = masks.mask(key, image, pattern);
        cairo_pattern_destroy(pattern);
        ASSERT_NE(mask, nullptr);
        const std::uint8_t* alpha = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool touched = x >= std::floor(1.5 + c.offsetX) && x < std::ceil(5.5 + c.offsetX) &&
                                     y >= std::floor(1.5 + c.offsetY) && y < std::ceil(5.5 + c.offsetY);
                EXPECT_EQ(alpha[y * stride + x], touched ? 255 : 0) << "at " << x << ", " << y;
            }
        }
    }
}
