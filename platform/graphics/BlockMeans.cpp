#include "platform/graphics/BlockMeans.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "platform/graphics/CpuFeatures.hpp"

namespace platform {

namespace {

// What the pixels of one block take along one direction: weights on the picture pixels from `first`
// on, each canvas pixel `unit` in all (nearest: the one pixel it takes; bilinear: 256, shared by two).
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
            std::uint32_t firstWeight, secondWeight;
        };
        std::vector<Sample> samples;
        for (int x = from; x < to; ++x) {
            const double at = (x + 0.5) * scale + offset;
            Sample s{};
            if (filter == ImageFilter::fast) {
                const int i = std::clamp(static_cast<int>(std::floor(at - 1.0 / 65536)), 0, size - 1);
                s = {i, i, 1, 0};
            } else {
                const double left = std::floor(at - 0.5);
                const auto weight = static_cast<std::uint32_t>(std::floor((at - 0.5 - left) * 128)) * 2;
                const int i = static_cast<int>(left);
                s = {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), 256 - weight, weight};
            }
            low = std::min(low, s.first);
            high = std::max(high, s.second);
            samples.push_back(s);
        }
        block.first = low;
        block.weights.assign(static_cast<std::size_t>(high - low + 1), 0);
        for (const Sample& s : samples) {
            block.weights[static_cast<std::size_t>(s.first - low)] += s.firstWeight;
            block.weights[static_cast<std::size_t>(s.second - low)] += s.secondWeight;
        }
    }
    return blocks;
}

// A premultiplied colour laid over a byte as a normal blend does: colour + byte × (255 − alpha) ÷ 255,
// rounded as the canvas rounds it, in 16-bit lanes (byte × keep + 128 stays below 2¹⁶).
struct Laying {
    std::uint16_t keep = 255;
    std::uint16_t colour[16] = {};  // the colour's bytes for 16 bytes of pixels
    explicit Laying(const std::array<std::uint8_t, 4>& c) : keep(static_cast<std::uint16_t>(255 - c[3])) {
        for (std::size_t k = 0; k < 16; ++k) colour[k] = c[k % 4];
    }
    std::uint8_t operator()(std::uint8_t byte, std::size_t k) const {
        const auto t = static_cast<std::uint16_t>(byte * keep + 128);
        const auto kept = static_cast<std::uint16_t>(static_cast<std::uint16_t>(t + (t >> 8)) >> 8);  // t + t ÷ 256 < 2¹⁶
        return static_cast<std::uint8_t>(std::min<std::uint16_t>(255, static_cast<std::uint16_t>(colour[k] + kept)));
    }
};

void layOver(std::uint8_t* pixels, std::size_t n, const Laying& laying) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        for (std::size_t k = 0; k < 16; ++k) pixels[i + k] = laying(pixels[i + k], k);
    }
    for (; i < n; ++i) pixels[i] = laying(pixels[i], i % 4);
}

// sums[i] = (or +=) weight × row[i], with `laying` over the row's bytes first when given: in blocks
// of fixed length, which the compiler vectorizes (with fewer instructions in the AVX2 form).
template <class Sum, bool kFirst, bool kLays>
[[gnu::always_inline]] inline void weighRowBody(Sum* __restrict sums, const std::uint8_t* __restrict row, Sum weight, std::size_t n,
                                                const Laying* laying) {
    auto one = [&](std::size_t i, std::size_t k) {
        const Sum byte = kLays ? laying->operator()(row[i], k) : row[i];
        sums[i] = static_cast<Sum>((kFirst ? 0 : sums[i]) + static_cast<Sum>(weight * byte));
    };
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        for (std::size_t k = 0; k < 16; ++k) one(i + k, k);
    }
    for (; i < n; ++i) one(i, i % 4);
}

template <class Sum, bool kFirst, bool kLays>
[[gnu::noinline, gnu::target("avx2")]] void weighRowWide(Sum* __restrict sums, const std::uint8_t* __restrict row, Sum weight,
                                                          std::size_t n, const Laying* laying) {
    weighRowBody<Sum, kFirst, kLays>(sums, row, weight, n, laying);
}

template <class Sum, bool kFirst, bool kLays>
[[gnu::noinline]] void weighRow(Sum* __restrict sums, const std::uint8_t* __restrict row, Sum weight, std::size_t n,
                                const Laying* laying) {
    if (hasAvx2()) {
        weighRowWide<Sum, kFirst, kLays>(sums, row, weight, n, laying);
    } else {
        weighRowBody<Sum, kFirst, kLays>(sums, row, weight, n, laying);
    }
}

// The block means, with sums of type Sum: 16 bits hold a nearest block's column sums (at most 8 rows of
// 255), 32 bits a bilinear one's (weights of 256 a pixel: at most 256 × 8 × 255).
template <class Sum>
std::vector<std::uint8_t> meansOf(const Bitmap& picture, const std::vector<BlockTaps>& columns, const std::vector<BlockTaps>& rows,
                                  std::uint32_t unit, const std::vector<std::array<std::uint8_t, 4>>& laidOver) {
    const std::size_t lw = columns.size(), lh = rows.size();
    std::vector<std::uint8_t> out(lw * lh * 4);
    // The picture's columns any block reads: only they are summed down the rows.
    const int c0 = columns.front().first;
    const int c1 = columns.back().first + static_cast<int>(columns.back().weights.size());
    const std::size_t span = static_cast<std::size_t>(c1 - c0) * 4;
    std::vector<Sum> sums(span);
    std::vector<Laying> layings;
    for (const auto& colour : laidOver) layings.emplace_back(colour);
    std::vector<std::uint8_t> laid(layings.size() > 1 ? span : 0);
    const std::uint8_t* pixels = picture.data();
    const std::size_t rowBytes = picture.bytesPerRow();
    std::array<std::uint64_t, 65> reciprocals{};
    for (std::uint64_t n = 1; n < reciprocals.size(); ++n) reciprocals[n] = ((std::uint64_t{1} << 32) + n - 1) / n;
    for (std::size_t by = 0; by < lh; ++by) {
        const BlockTaps& r = rows[by];
        bool first = true;
        for (std::size_t k = 0; k < r.weights.size(); ++k) {
            if (r.weights[k] == 0) continue;
            const std::uint8_t* row = pixels + static_cast<std::size_t>(r.first + static_cast<int>(k)) * rowBytes + static_cast<std::size_t>(c0) * 4;
            const auto weight = static_cast<Sum>(r.weights[k]);
            // The colours over the picture's pixels, as over each canvas pixel that takes one.
            const Laying* laying = layings.size() == 1 ? &layings[0] : nullptr;
            if (layings.size() > 1) {
                std::copy(row, row + span, laid.begin());
                for (const Laying& l : layings) layOver(laid.data(), span, l);
                row = laid.data();
            }
            if (laying) {
                first ? weighRow<Sum, true, true>(sums.data(), row, weight, span, laying)
                      : weighRow<Sum, false, true>(sums.data(), row, weight, span, laying);
            } else {
                first ? weighRow<Sum, true, false>(sums.data(), row, weight, span, nullptr)
                      : weighRow<Sum, false, false>(sums.data(), row, weight, span, nullptr);
            }
            first = false;
        }
        std::uint8_t* line = &out[by * lw * 4];
        for (std::size_t bx = 0; bx < lw; ++bx) {
            const BlockTaps& c = columns[bx];
            std::uint32_t total[4] = {0, 0, 0, 0};
            const Sum* from = &sums[static_cast<std::size_t>(c.first - c0) * 4];
            const std::uint32_t* weights = c.weights.data();
            if constexpr (sizeof(Sum) == 2) {
                // A pixel's four sums in one register: 16 bits hold the block's (at most 64 × 255).
                __m128i sum = _mm_setzero_si128();
                for (std::size_t k = 0; k < c.weights.size(); ++k, from += 4) {
                    const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
                    sum = _mm_add_epi16(sum, _mm_mullo_epi16(four, _mm_set1_epi16(static_cast<short>(weights[k]))));
                }
                alignas(16) std::uint16_t lanes[8];
                _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
                for (std::size_t ch = 0; ch < 4; ++ch) total[ch] = lanes[ch];
            } else {
                for (std::size_t k = 0; k < c.weights.size(); ++k, from += 4) {
                    const std::uint32_t w = weights[k];
                    for (std::size_t ch = 0; ch < 4; ++ch) total[ch] += w * from[ch];
                }
            }
            const std::uint32_t count = c.pixels * r.pixels;
            if (unit == 1) {
                // (total + count ÷ 2) ÷ count by a product with ⌈2³² ÷ count⌉: exact for sums this small.
                const std::uint64_t multiplier = reciprocals[count];
                for (std::size_t ch = 0; ch < 4; ++ch) {
                    line[bx * 4 + ch] = static_cast<std::uint8_t>(((total[ch] + count / 2) * multiplier) >> 32);
                }
                continue;
            }
            // (total + whole ÷ 2) ÷ whole, rounded down, by a product in doubles: its error (below 10⁻¹³)
            // and the 10⁻⁹ added stay far below the least distance of such a quotient under a whole
            // number (1 ÷ whole, at least 2⁻²²), so a whole quotient stays whole and no other rounds up.
            const double whole = static_cast<double>(unit) * unit * count;
            const double inverse = 1 / whole, half = whole / 2;
            for (std::size_t ch = 0; ch < 4; ++ch) line[bx * 4 + ch] = static_cast<std::uint8_t>((total[ch] + half) * inverse + 1e-9);
        }
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> BlockMeans::ofPicture(const Bitmap& picture, const PictureSampling& sampling, int factor, int width,
                                                int height, const std::vector<std::array<std::uint8_t, 4>>& laidOver) {
    if (factor < 1 || width <= 0 || height <= 0) return {};
    if (picture.isEmpty()) {
        return std::vector<std::uint8_t>(static_cast<std::size_t>((width + factor - 1) / factor) *
                                         static_cast<std::size_t>((height + factor - 1) / factor) * 4);
    }
    const std::vector<BlockTaps> columns =
        blocksAlong(width, picture.pixelWidth(), sampling.scaleX, sampling.offsetX, sampling.filter, factor);
    const std::vector<BlockTaps> rows =
        blocksAlong(height, picture.pixelHeight(), sampling.scaleY, sampling.offsetY, sampling.filter, factor);
    if (sampling.filter == ImageFilter::fast && factor <= 8) return meansOf<std::uint16_t>(picture, columns, rows, 1, laidOver);
    return meansOf<std::uint32_t>(picture, columns, rows, 256, laidOver);
}

}  // namespace platform
