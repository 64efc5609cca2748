#include "platform/graphics/BlockMeans.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace platform {

namespace {

// A pixel's weight on one picture pixel, along one direction: 256 in all.
constexpr std::uint32_t kWhole = 256;

// What the pixels of one block take along one direction: weights on the picture pixels from `first` on.
struct BlockTaps {
    int first = 0;
    std::vector<std::uint32_t> weights;
    std::uint32_t pixels = 0;  // canvas pixels in the block
};

// The blocks of `n` canvas pixels along one direction, each pixel sampling the picture's `size`
// pixels as the canvas would: nearest, the pixel the centre falls in (one on a boundary takes the
// lower, as pixman does); bilinear, the two whose centres it lies between, with pixman's 7-bit weights.
std::vector<BlockTaps> blocksAlong(int n, int size, double scale, double offset, ImageFilter filter, int factor) {
    std::vector<BlockTaps> blocks(static_cast<std::size_t>((n + factor - 1) / factor));
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        BlockTaps& block = blocks[b];
        const int from = static_cast<int>(b) * factor, to = std::min(n, from + factor);
        block.pixels = static_cast<std::uint32_t>(to - from);
        int low = size, high = -1;
        struct Sample {
            int first, second;
            std::uint32_t secondWeight;
        };
        std::vector<Sample> samples;
        for (int x = from; x < to; ++x) {
            const double at = (x + 0.5) * scale + offset;
            Sample s{};
            if (filter == ImageFilter::fast) {
                const int i = std::clamp(static_cast<int>(std::floor(at - 1.0 / 65536)), 0, size - 1);
                s = {i, i, 0};
            } else {
                const double left = std::floor(at - 0.5);
                const auto weight = static_cast<std::uint32_t>(std::floor((at - 0.5 - left) * 128)) * 2;
                const int i = static_cast<int>(left);
                s = {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), weight};
            }
            low = std::min(low, s.first);
            high = std::max(high, s.second);
            samples.push_back(s);
        }
        block.first = low;
        block.weights.assign(static_cast<std::size_t>(high - low + 1), 0);
        for (const Sample& s : samples) {
            block.weights[static_cast<std::size_t>(s.first - low)] += kWhole - s.secondWeight;
            block.weights[static_cast<std::size_t>(s.second - low)] += s.secondWeight;
        }
    }
    return blocks;
}

// sums[i] += weight × row[i], a 16-bit weight times a byte: in blocks of fixed length, which the
// compiler vectorizes (16-bit multiplies widened to 32 bits).
[[gnu::noinline]] void addWeighted(std::uint32_t* __restrict sums, const std::uint8_t* __restrict row, std::uint16_t weight,
                                   std::size_t n) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        for (std::size_t k = 0; k < 16; ++k) sums[i + k] += static_cast<std::uint32_t>(weight) * static_cast<std::uint16_t>(row[i + k]);
    }
    for (; i < n; ++i) sums[i] += static_cast<std::uint32_t>(weight) * row[i];
}

// Lays a premultiplied colour over `n` bytes of premultiplied pixels as a normal blend does (each
// byte: colour + byte × (255 − alpha) ÷ 255, rounded as the canvas rounds it), in 16-bit lanes.
[[gnu::noinline]] void layOver(std::uint8_t* __restrict pixels, std::size_t n, const std::array<std::uint8_t, 4>& colour) {
    const auto keep = static_cast<std::uint16_t>(255 - colour[3]);
    std::uint16_t laid[16];
    for (std::size_t k = 0; k < 16; ++k) laid[k] = colour[k % 4];
    auto one = [&](std::uint8_t byte, std::uint16_t add) {
        const auto t = static_cast<std::uint16_t>(byte * keep + 128);
        return static_cast<std::uint8_t>(std::min<std::uint16_t>(255, static_cast<std::uint16_t>(add + ((t + (t >> 8)) >> 8))));
    };
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        for (std::size_t k = 0; k < 16; ++k) pixels[i + k] = one(pixels[i + k], laid[k]);
    }
    for (; i < n; ++i) pixels[i] = one(pixels[i], laid[i % 4]);
}

}  // namespace

std::vector<std::uint8_t> BlockMeans::ofPicture(const Bitmap& picture, const PictureSampling& sampling, int factor, int width,
                                                int height, const std::vector<std::array<std::uint8_t, 4>>& laidOver) {
    if (factor < 1 || width <= 0 || height <= 0) return {};
    const int lw = (width + factor - 1) / factor, lh = (height + factor - 1) / factor;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(lw) * static_cast<std::size_t>(lh) * 4);
    if (picture.isEmpty()) return out;
    const std::vector<BlockTaps> columns =
        blocksAlong(width, picture.pixelWidth(), sampling.scaleX, sampling.offsetX, sampling.filter, factor);
    const std::vector<BlockTaps> rows =
        blocksAlong(height, picture.pixelHeight(), sampling.scaleY, sampling.offsetY, sampling.filter, factor);
    // The picture's columns any block reads: only they are summed down the rows.
    const int c0 = columns.front().first;
    const int c1 = columns.back().first + static_cast<int>(columns.back().weights.size());
    const std::size_t span = static_cast<std::size_t>(c1 - c0) * 4;
    std::vector<std::uint32_t> sums(span);
    const std::uint8_t* pixels = picture.data();
    const std::size_t rowBytes = picture.bytesPerRow();
    std::vector<std::uint8_t> laid(laidOver.empty() ? 0 : span);
    // Each block row: its rows of the picture summed with their weights (at most 256 × 8, so 16 bits; the
    // sums at most 256 × 8 × 255), then each block's columns of those sums with theirs: below 2³²
    // however the weights fall.
    for (int by = 0; by < lh; ++by) {
        const BlockTaps& r = rows[static_cast<std::size_t>(by)];
        std::fill(sums.begin(), sums.end(), 0u);
        for (std::size_t k = 0; k < r.weights.size(); ++k) {
            if (r.weights[k] == 0) continue;
            const std::uint8_t* row = pixels + static_cast<std::size_t>(r.first + static_cast<int>(k)) * rowBytes + static_cast<std::size_t>(c0) * 4;
            if (!laidOver.empty()) {
                // The colours over the picture's pixels, as over each canvas pixel that takes one.
                std::copy(row, row + span, laid.begin());
                for (const auto& colour : laidOver) layOver(laid.data(), span, colour);
                row = laid.data();
            }
            addWeighted(sums.data(), row, static_cast<std::uint16_t>(r.weights[k]), span);
        }
        std::uint8_t* line = &out[static_cast<std::size_t>(by) * static_cast<std::size_t>(lw) * 4];
        for (int bx = 0; bx < lw; ++bx) {
            const BlockTaps& c = columns[static_cast<std::size_t>(bx)];
            std::uint32_t total[4] = {0, 0, 0, 0};
            const std::uint32_t* from = &sums[static_cast<std::size_t>(c.first - c0) * 4];
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                for (std::size_t ch = 0; ch < 4; ++ch) total[ch] += c.weights[k] * from[k * 4 + ch];
            }
            // (total + whole ÷ 2) ÷ whole, rounded down, by a product in doubles: its error (below 10⁻¹³)
            // and the 10⁻⁹ added stay far below the least distance of such a quotient under a whole
            // number (1 ÷ whole, at least 2⁻²²), so a whole quotient stays whole and no other rounds up.
            const double whole = double{kWhole} * kWhole * c.pixels * r.pixels;
            const double inverse = 1 / whole;
            for (std::size_t ch = 0; ch < 4; ++ch) {
                line[bx * 4 + static_cast<int>(ch)] = static_cast<std::uint8_t>((total[ch] + whole / 2) * inverse + 1e-9);
            }
        }
    }
    return out;
}

}  // namespace platform
