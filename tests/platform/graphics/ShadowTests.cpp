// The drop shadow's blur against a plain reference: three box blurs per direction over the whole
// layer with a transparent margin, each sample clamped at the edges, as shadows were first computed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/BoxBlur.hpp"
#include "platform/graphics/Canvas.hpp"

using namespace platform;

namespace {

struct Mask {
    int width = 0, height = 0;
    std::vector<std::uint8_t> values;
    std::uint8_t& at(int x, int y) { return values[static_cast<std::size_t>(y * width + x)]; }
};

// Each output is the rounded mean of the 2r + 1 samples around it, the edge samples repeated.
void referenceBoxLine(Mask& mask, int fixed, bool across, int r) {
    int n = across ? mask.width : mask.height;
    auto value = [&](int i) -> std::uint8_t& { return across ? mask.at(i, fixed) : mask.at(fixed, i); };
    std::vector<int> copy(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) copy[static_cast<std::size_t>(i)] = value(i);
    int window = 2 * r + 1;
    for (int i = 0; i < n; ++i) {
        int sum = 0;
        for (int k = i - r; k <= i + r; ++k) sum += copy[static_cast<std::size_t>(std::clamp(k, 0, n - 1))];
        value(i) = static_cast<std::uint8_t>((sum + window / 2) / window);
    }
}

// The blurred mask of `alpha` with a margin of `pad` transparent pixels on every side.
Mask referenceBlur(const Mask& alpha, double sigma, int pad) {
    Mask out{alpha.width + 2 * pad, alpha.height + 2 * pad, {}};
    out.values.assign(static_cast<std::size_t>(out.width * out.height), 0);
    for (int y = 0; y < alpha.height; ++y) {
        for (int x = 0; x < alpha.width; ++x) out.at(x + pad, y + pad) = alpha.values[static_cast<std::size_t>(y * alpha.width + x)];
    }
    if (!(sigma >= 0.5)) return out;
    const auto sizes = BoxBlur::boxWidths(sigma);
    for (int size : sizes) {
        int r = (size - 1) / 2;
        if (r <= 0) continue;
        for (int y = 0; y < out.height; ++y) referenceBoxLine(out, y, true, r);
        for (int x = 0; x < out.width; ++x) referenceBoxLine(out, x, false, r);
    }
    return out;
}

// A mask with a filled disc, a thin bar and a faint square, as antialiased shapes leave.
Mask sampleMask(int width, int height) {
    Mask m{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 0)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double d = std::hypot(x - width * 0.35, y - height * 0.4) - height * 0.2;
            if (d < 1) m.at(x, y) = static_cast<std::uint8_t>(d <= 0 ? 255 : 255 * (1 - d));
            if (y == height / 2 && x > width / 2) m.at(x, y) = 200;
            if (x >= width - 6 && x < width - 2 && y >= 3 && y < 7) m.at(x, y) = 40;
        }
    }
    return m;
}

}  // namespace

TEST(BoxBlur, MaskBlurMatchesThePlainPassesOverATransparentMargin) {
    for (double sigma : {0.4, 0.5, 1.0, 1.5, 3.0, 4.5, 9.0, 24.0}) {
        SCOPED_TRACE(sigma);
        const int margin = BoxBlur::spread(sigma) + 1;
        const Mask content = sampleMask(41, 23);
        // The content inside a margin wide enough for the blur, blurred in place.
        Mask fast = referenceBlur(content, 0, margin);
        BoxBlur::applyToMask(fast.values.data(), fast.width, fast.height, fast.width, sigma);
        Mask reference = referenceBlur(content, sigma, BoxBlur::reach(sigma) + margin);
        const int offset = BoxBlur::reach(sigma);
        int differing = 0;
        for (int y = 0; y < reference.height; ++y) {
            for (int x = 0; x < reference.width; ++x) {
                int fx = x - offset, fy = y - offset;
                bool inside = fx >= 0 && fy >= 0 && fx < fast.width && fy < fast.height;
                int expected = reference.at(x, y);
                int actual = inside ? fast.at(fx, fy) : 0;
                differing += expected != actual;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(BoxBlur, MaskBlurLeavesAnEmptyMaskEmpty) {
    std::vector<std::uint8_t> mask(30 * 20, 0);
    BoxBlur::applyToMask(mask.data(), 30, 20, 30, 5);
    EXPECT_TRUE(std::all_of(mask.begin(), mask.end(), [](std::uint8_t v) { return v == 0; }));
}

namespace {

struct ShadowCase {
    double scale;
    double radius;
    Size offset;
    Color color;
};

// A rounded button with a half-transparent badge, drawn in a layer as the view renderer draws it.
void drawContent(Canvas& canvas) {
    canvas.beginTransparencyLayer();
    canvas.fill(Path::roundedRect({14, 12, 50, 22}, 8), Color{0.1, 0.5, 0.9, 1});
    canvas.fill(Path::ellipse({56, 28, 12, 12}), Color{0.9, 0.2, 0.1, 0.6});
    canvas.endTransparencyLayer();
}

}  // namespace

TEST(Canvas, DropShadowMatchesTheWholeLayerBlurAtEveryScale) {
    const Color grey = Color::black().opacity(0.33);
    const Color tinted{0.2, 0.3, 0.8, 0.5};
    const ShadowCase cases[] = {
        {1, 2, {}, grey},         {2, 2, {}, grey},          {3, 2, {}, grey},
        {1, 16, {3, 5}, tinted},  {2, 16, {-2.5, 4}, grey},  {3, 16, {3, 5}, tinted},
        {3, 2, {0, 2}, tinted},   {2, 0.2, {1, 1}, grey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " radius " << c.radius << " offset " << c.offset.width
                                        << "," << c.offset.height);
        Canvas shadowed(static_cast<int>(80 * c.scale), static_cast<int>(50 * c.scale), c.scale);
        shadowed.setShadow(Shadow{c.color, c.radius, c.offset});
        drawContent(shadowed);

        // The reference: the content's alpha blurred whole with the old margin, painted with the
        // shadow's colour under the content.
        Canvas plain(shadowed.pixelWidth(), shadowed.pixelHeight(), c.scale);
        drawContent(plain);
        Bitmap layer = plain.makeBitmap();
        Mask alpha{layer.pixelWidth(), layer.pixelHeight(), {}};
        for (std::size_t i = 0; i < static_cast<std::size_t>(alpha.width * alpha.height); ++i) {
            alpha.values.push_back(layer.data()[i * 4 + 3]);
        }
        const double sigma = c.radius * c.scale / 2;
        const int pad = BoxBlur::reach(sigma);
        Mask blurred = referenceBlur(alpha, sigma, pad);
        std::vector<std::uint8_t> maskPixels(blurred.values.size() * 4, 0);
        for (std::size_t i = 0; i < blurred.values.size(); ++i) maskPixels[i * 4 + 3] = blurred.values[i];
        Bitmap maskImage = Bitmap::fromPremultipliedARGB(std::move(maskPixels), blurred.width, blurred.height, c.scale);
        Canvas expected(shadowed.pixelWidth(), shadowed.pixelHeight(), c.scale);
        expected.drawTemplateImage(maskImage,
                                   {c.offset.width - pad / c.scale, c.offset.height - pad / c.scale, blurred.width / c.scale,
                                    blurred.height / c.scale},
                                   c.color, ImageFilter::fast);
        drawContent(expected);

        Bitmap actual = shadowed.makeBitmap(), wanted = expected.makeBitmap();
        int worst = 0, shadowPixels = 0;
        for (std::size_t i = 0; i < actual.bytesPerRow() * static_cast<std::size_t>(actual.pixelHeight()); ++i) {
            worst = std::max(worst, std::abs(actual.data()[i] - wanted.data()[i]));
            shadowPixels += i % 4 == 3 && wanted.data()[i] != 0 && layer.data()[i] == 0;
        }
        EXPECT_LE(worst, 1);  // premultiplied components, 1/255
        EXPECT_GT(shadowPixels, 0);  // the shadow shows beyond the content
    }
}
