// The box blurs against the plain algorithm they replace: one channel of one line at a time through a
// copy, each sample's index clamped at the edges, the rounded mean of each window; for the reduced blur,
// each block's rounded mean and each pixel's bilinear blend of four reduced pixels, one by one. Every
// byte must match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/graphics/BoxBlur.hpp"

using namespace platform;

namespace {

void referenceBoxLine(std::uint8_t* line, int n, int step, int r) {
    std::vector<int> copy(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) copy[static_cast<std::size_t>(i)] = line[i * step];
    const int window = 2 * r + 1;
    for (int i = 0; i < n; ++i) {
        int sum = 0;
        for (int k = i - r; k <= i + r; ++k) sum += copy[static_cast<std::size_t>(std::clamp(k, 0, n - 1))];
        line[i * step] = static_cast<std::uint8_t>((sum + window / 2) / window);
    }
}

// Each box size blurs the rows, then the columns, in place.
void referenceApply(std::uint8_t* pixels, int width, int height, int stride, int channels, double sigma) {
    if (!(sigma >= 0.5)) return;
    const auto sizes = BoxBlur::boxWidths(sigma);
    for (int size : sizes) {
        const int r = (size - 1) / 2;
        if (r <= 0) continue;
        for (int y = 0; y < height; ++y) {
            for (int c = 0; c < channels; ++c) referenceBoxLine(pixels + y * stride + c, width, channels, r);
        }
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) referenceBoxLine(pixels + x * channels + c, height, stride, r);
        }
    }
}

// Block averages, the plain passes on them, then each pixel blended from the four reduced pixels around
// it (weights in 1/256 along each direction, sample j standing at the centre of its block).
// A tint laid over premultiplied pixels as a normal blend does: tint + byte × (255 − alpha) ÷ 255.
void referenceTint(std::uint8_t* pixel, const std::uint8_t* tint) {
    for (int c = 0; c < 4; ++c) pixel[c] = static_cast<std::uint8_t>(std::min(255, tint[c] + (pixel[c] * (255 - tint[3]) + 127) / 255));
}

void referenceApplyReduced(std::uint8_t* pixels, int width, int height, int stride, double sigma, const std::uint8_t* tint = nullptr) {
    if (!(sigma >= 0.5)) return;
    sigma = std::min(sigma, 1000.0);
    const int factor = std::min(8, static_cast<int>(sigma / 4));
    if (factor < 2) {
        referenceApply(pixels, width, height, stride, 4, sigma);
        for (int y = 0; tint && y < height; ++y) {
            for (int x = 0; x < width; ++x) referenceTint(pixels + y * stride + x * 4, tint);
        }
        return;
    }
    const int lw = (width + factor - 1) / factor, lh = (height + factor - 1) / factor;
    std::vector<std::uint8_t> low(static_cast<std::size_t>(lw * lh * 4));
    auto lowAt = [&](int x, int y, int c) -> std::uint8_t& { return low[static_cast<std::size_t>((y * lw + x) * 4 + c)]; };
    for (int by = 0; by < lh; ++by) {
        for (int bx = 0; bx < lw; ++bx) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0, count = 0;
                for (int y = by * factor; y < std::min(height, (by + 1) * factor); ++y) {
                    for (int x = bx * factor; x < std::min(width, (bx + 1) * factor); ++x, ++count) sum += pixels[y * stride + x * 4 + c];
                }
                lowAt(bx, by, c) = static_cast<std::uint8_t>((sum + count / 2) / count);
            }
        }
    }
    const double f = factor;
    const double rest = sigma * sigma - (f * f - 1) / 12 - f * f / 6;
    referenceApply(low.data(), lw, lh, lw * 4, 4, std::sqrt(std::max(rest, 0.0)) / f);
    for (int i = 0; tint && i < lw * lh; ++i) referenceTint(&low[static_cast<std::size_t>(i * 4)], tint);
    struct Tap {
        int first, second, weight;
    };
    auto tap = [factor](int i, int lowN) {
        const double u = std::clamp((i - (factor - 1) / 2.0) / factor, 0.0, static_cast<double>(lowN - 1));
        const int a = static_cast<int>(u);
        return Tap{a, std::min(a + 1, lowN - 1), static_cast<int>(std::lround((u - a) * 256))};
    };
    for (int y = 0; y < height; ++y) {
        const Tap ty = tap(y, lh);
        for (int x = 0; x < width; ++x) {
            const Tap tx = tap(x, lw);
            for (int c = 0; c < 4; ++c) {
                const int upper = lowAt(tx.first, ty.first, c) * (256 - tx.weight) + lowAt(tx.second, ty.first, c) * tx.weight;
                const int lower = lowAt(tx.first, ty.second, c) * (256 - tx.weight) + lowAt(tx.second, ty.second, c) * tx.weight;
                pixels[y * stride + x * 4 + c] =
                    static_cast<std::uint8_t>((static_cast<std::uint32_t>(upper) * static_cast<std::uint32_t>(256 - ty.weight) +
                                               static_cast<std::uint32_t>(lower) * static_cast<std::uint32_t>(ty.weight) + 32768) >>
                                              16);
            }
        }
    }
}

std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random() >> 24);
    return bytes;
}

struct BlurCase {
    int width, height, channels;
    double sigma;
    int padding;  // bytes past each row's pixels, which stay as they are
};

int differingBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    return differing;
}

}  // namespace

TEST(BoxBlur, MatchesThePlainPassesByteForByte) {
    const BlurCase cases[] = {
        // Sizes from one pixel up, narrower and lower than the radius, odd and even.
        {1, 1, 4, 3.0, 0},    {1, 9, 4, 2.0, 0},     {9, 1, 4, 2.0, 0},    {2, 2, 4, 5.0, 0},
        {2, 13, 1, 1.5, 0},   {5, 3, 4, 40.0, 0},    {3, 7, 1, 40.0, 0},   {37, 29, 4, 0.5, 0},
        {37, 29, 4, 0.8, 0},  {37, 29, 4, 1.7, 0},   {37, 29, 1, 3.3, 0},  {41, 23, 4, 6.5, 0},
        {64, 17, 4, 12.0, 0}, {23, 64, 1, 25.0, 0},  {90, 70, 4, 40.0, 0}, {90, 70, 1, 40.0, 0},
        // Rows further apart than their pixels.
        {33, 21, 4, 4.0, 12}, {33, 21, 1, 9.0, 7},   {6, 40, 4, 17.0, 4},
        // Below the smallest box (sigma 0.5 gives boxes of one pixel): nothing changes.
        {12, 12, 4, 0.4, 0},
    };
    unsigned seed = 1;
    for (const BlurCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "×" << c.height << " × " << c.channels << ", sigma " << c.sigma
                                        << ", padding " << c.padding);
        const int stride = c.width * c.channels + c.padding;
        const std::vector<std::uint8_t> source = randomBytes(static_cast<std::size_t>(stride * c.height), seed++);
        std::vector<std::uint8_t> expected = source, actual = source;
        referenceApply(expected.data(), c.width, c.height, stride, c.channels, c.sigma);
        BoxBlur::apply(actual.data(), c.width, c.height, stride, c.channels, c.sigma);
        EXPECT_EQ(differingBytes(actual, expected), 0);
        if (c.sigma > 0.5 && c.width * c.height > 1) {
            EXPECT_GT(differingBytes(actual, source), 0);  // it did blur
        }
    }
}

// Smooth content (a gradient) and hard edges (bars of 0 and 255) put the sums on every rounding step.
TEST(BoxBlur, MatchesThePlainPassesOnEdgesAndGradients) {
    const int width = 70, height = 50;
    std::vector<std::uint8_t> source(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &source[static_cast<std::size_t>((y * width + x) * 4)];
            p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
            p[1] = (x / 3 + y / 5) % 2 ? 255 : 0;
            p[2] = static_cast<std::uint8_t>(x == width - 1 || y == 0 ? 255 : 0);
            p[3] = 255;
        }
    }
    for (double sigma : {0.6, 1.0, 2.2, 7.5, 15.0, 33.0}) {
        SCOPED_TRACE(sigma);
        std::vector<std::uint8_t> expected = source, actual = source;
        referenceApply(expected.data(), width, height, width * 4, 4, sigma);
        BoxBlur::apply(actual.data(), width, height, width * 4, 4, sigma);
        EXPECT_EQ(differingBytes(actual, expected), 0);
    }
}

// Sigmas from below the reduction (factor 1) through each factor up to the widest (8), sizes that leave
// partial blocks, images narrower than a block, rows further apart than their pixels.
TEST(BoxBlur, ReducedBlurMatchesThePlainBlocksAndBlendsByteForByte) {
    const BlurCase cases[] = {
        {41, 29, 4, 7.9, 0},  {41, 29, 4, 8.0, 0},  {40, 30, 4, 12.5, 0},  {97, 61, 4, 15.0, 0},
        {97, 61, 4, 22.0, 8}, {130, 90, 4, 33.0, 0}, {130, 90, 4, 45.0, 0}, {75, 140, 4, 120.0, 4},
        {5, 5, 4, 45.0, 0},   {1, 1, 4, 20.0, 0},   {9, 1, 4, 16.0, 0},    {3, 50, 4, 40.0, 0},
    };
    unsigned seed = 100;
    for (const BlurCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "×" << c.height << ", sigma " << c.sigma << ", padding " << c.padding);
        const int stride = c.width * 4 + c.padding;
        std::vector<std::uint8_t> source = randomBytes(static_cast<std::size_t>(stride * c.height), seed++);
        // Bars of 0 and 255 over the noise, so that the blurred picture still varies widely.
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                if ((x / 11 + y / 17) % 3 == 0) source[static_cast<std::size_t>(y * stride + x * 4 + (x + y) % 4)] = 255;
                if (x % 23 < 5) source[static_cast<std::size_t>(y * stride + x * 4 + 1)] = 0;
            }
        }
        std::vector<std::uint8_t> expected = source, actual = source;
        referenceApplyReduced(expected.data(), c.width, c.height, stride, c.sigma);
        BoxBlur::applyReduced(actual.data(), c.width, c.height, stride, c.sigma);
        EXPECT_EQ(differingBytes(actual, expected), 0);
        if (c.width * c.height > 1) {
            EXPECT_GT(differingBytes(actual, source), 0);
        }
    }
}

// A tint laid over in the blur's pass: on the reduced pixels before they are scaled up, or over the
// pixels for a blur too narrow to reduce. A dark tint and a light one, translucent and opaque.
TEST(BoxBlur, ReducedBlurWithATintMatchesThePlainBlocksBlendsAndTintByteForByte) {
    const std::uint8_t darkTint[4] = {22, 20, 20, 184}, lightTint[4] = {178, 174, 174, 184}, opaque[4] = {10, 200, 90, 255};
    struct TintCase {
        BlurCase blur;
        const std::uint8_t* tint;
    };
    const TintCase cases[] = {
        {{41, 29, 4, 3.0, 0}, darkTint}, {{97, 61, 4, 15.0, 8}, darkTint}, {{130, 90, 4, 45.0, 0}, lightTint},
        {{5, 5, 4, 45.0, 0}, lightTint}, {{40, 30, 4, 12.5, 0}, opaque},
    };
    unsigned seed = 300;
    for (const TintCase& t : cases) {
        const BlurCase& c = t.blur;
        SCOPED_TRACE(testing::Message() << c.width << "×" << c.height << ", sigma " << c.sigma);
        const int stride = c.width * 4 + c.padding;
        std::vector<std::uint8_t> source = randomBytes(static_cast<std::size_t>(stride * c.height), seed++);
        // Premultiplied: no colour byte above its alpha.
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                std::uint8_t* p = &source[static_cast<std::size_t>(y * stride + x * 4)];
                for (int k = 0; k < 3; ++k) p[k] = std::min(p[k], p[3]);
            }
        }
        std::vector<std::uint8_t> expected = source, actual = source;
        referenceApplyReduced(expected.data(), c.width, c.height, stride, c.sigma, t.tint);
        BoxBlur::applyReduced(actual.data(), c.width, c.height, stride, c.sigma, t.tint);
        EXPECT_EQ(differingBytes(actual, expected), 0);
    }
}
