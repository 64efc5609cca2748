#include "platform/graphics/BoxBlur.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/CpuFeatures.hpp"

namespace platform {

namespace {

// Runs `body` for 0..n−1 in blocks of fixed length, which the compiler vectorizes.
template <class Body>
inline void forEachByte(std::size_t n, const Body& body) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        for (std::size_t k = 0; k < 16; ++k) body(i + k);
    }
    for (; i < n; ++i) body(i);
}

// Running column sums: a row entering the window, a row leaving it.
[[gnu::noinline]] void addRow(std::uint32_t* __restrict sums, const std::uint8_t* __restrict in, std::size_t n) {
    forEachByte(n, [=](std::size_t i) { sums[i] += in[i]; });
}

[[gnu::noinline]] void subtractRow(std::uint32_t* __restrict sums, const std::uint8_t* __restrict in, std::size_t n) {
    forEachByte(n, [=](std::size_t i) { sums[i] -= in[i]; });
}

// out[i] = (sums[i] + half) / window, rounded down as integers divide. In single floats with half a
// unit added, the quotient's fraction stays at least 0.5 ÷ window from a whole number while the
// rounding errors stay below 2⁻¹⁵ (sums below 256 × window), so it is exact for windows up to a few
// thousand (checked for every odd window up to 4001, wider than any sigma here gives). The sum and
// the half are whole numbers below 2²⁴, so adding them as floats is exact too. The quotients are
// bytes, so packing them with signed saturation keeps them as they are.
[[gnu::noinline]] void averageOfWindows(const std::uint32_t* __restrict sums, std::uint8_t* __restrict out, std::size_t n,
                                        std::uint32_t half, int window) {
    const float inverse = 1.0f / static_cast<float>(window);
    const float offset = static_cast<float>(half) + 0.5f;
    const __m128 inverses = _mm_set1_ps(inverse), offsets = _mm_set1_ps(offset);
    auto quotients = [&](const std::uint32_t* p) {
        const __m128 s = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        return _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(s, offsets), inverses));
    };
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i low = _mm_packs_epi32(quotients(sums + i), quotients(sums + i + 4));
        const __m128i high = _mm_packs_epi32(quotients(sums + i + 8), quotients(sums + i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
    for (; i < n; ++i) out[i] = static_cast<std::uint8_t>(static_cast<int>((static_cast<float>(sums[i]) + offset) * inverse));
}

// The sums of `count` rows (8 at most) `stride` apart into a 16-bit row, 16 bytes at a time down the
// rows, so that the sums stay in registers.
[[gnu::noinline]] void sumRows(const std::uint8_t* rows, std::ptrdiff_t stride, int count, std::uint16_t* __restrict sums,
                               std::size_t n) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        std::uint16_t sum[16] = {};
        for (int y = 0; y < count; ++y) {
            const std::uint8_t* __restrict row = rows + y * stride + i;
            for (std::size_t k = 0; k < 16; ++k) sum[k] = static_cast<std::uint16_t>(sum[k] + row[k]);
        }
        for (std::size_t k = 0; k < 16; ++k) sums[i + k] = sum[k];
    }
    for (; i < n; ++i) {
        std::uint16_t sum = 0;
        for (int y = 0; y < count; ++y) sum = static_cast<std::uint16_t>(sum + rows[y * stride + i]);
        sums[i] = sum;
    }
}

// (sum + count / 2) / count without a division: the product with ⌈2³² ÷ count⌉ is exact for every
// dividend below 2³² ÷ count, far above the block sums here.
class RoundedQuotient {
public:
    explicit RoundedQuotient(std::uint32_t count)
        : half_(count / 2), multiplier_(((std::uint64_t{1} << 32) + count - 1) / count) {}
    std::uint8_t operator()(std::uint32_t sum) const { return static_cast<std::uint8_t>(((sum + half_) * multiplier_) >> 32); }

private:
    std::uint32_t half_;
    std::uint64_t multiplier_;
};

// A full row between two rows scaled up across (values at most 255 × 256) is
// out = (u × (256 − w) + l × w + 2¹⁵) ÷ 2¹⁶. With the values split into bytes (u = 256 × uh + ul), the
// dividend is 256 × H + L + 2¹⁵, where H = 256 × uh + (lh − uh) × w and L = 256 × ul + (ll − ul) × w lie in
// [0, 2¹⁶) and so come out right in 16-bit lanes that wrap; the quotient is (H + 128 + ⌊L ÷ 256⌋) ÷ 256,
// whose dividend stays below 2¹⁶ as the quotient is a byte. The parts that do not depend on w are made
// once for all the rows between the same two: 16 bytes at a time, then those bytes of each such row.
// The same 32 bytes at a time where the processor has AVX2 (the same bytes): gives how many it did.
[[gnu::target("avx2")]] std::size_t blendRowsWide(const std::uint16_t* __restrict upper, const std::uint16_t* __restrict lower,
                                                 const std::uint16_t* weights, int rows, std::uint8_t* out, std::ptrdiff_t stride,
                                                 std::size_t n) {
    const __m256i highByte = _mm256_set1_epi16(static_cast<short>(0xff00)), lowByte = _mm256_set1_epi16(0xff);
    const __m256i half = _mm256_set1_epi16(128);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i highBase[2], highStep[2], lowBase[2], lowStep[2];
        for (int k = 0; k < 2; ++k) {
            const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + i + 16 * k));
            const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + i + 16 * k));
            highBase[k] = _mm256_add_epi16(_mm256_and_si256(u, highByte), half);
            highStep[k] = _mm256_sub_epi16(_mm256_srli_epi16(l, 8), _mm256_srli_epi16(u, 8));
            lowBase[k] = _mm256_slli_epi16(u, 8);
            lowStep[k] = _mm256_sub_epi16(_mm256_and_si256(l, lowByte), _mm256_and_si256(u, lowByte));
        }
        for (int r = 0; r < rows; ++r) {
            const __m256i w = _mm256_set1_epi16(static_cast<short>(weights[r]));
            __m256i blended[2];
            for (int k = 0; k < 2; ++k) {
                const __m256i high = _mm256_add_epi16(highBase[k], _mm256_mullo_epi16(highStep[k], w));
                const __m256i low = _mm256_add_epi16(lowBase[k], _mm256_mullo_epi16(lowStep[k], w));
                blended[k] = _mm256_srli_epi16(_mm256_add_epi16(high, _mm256_srli_epi16(low, 8)), 8);
            }
            // Packing works within each half: the quarters put back in order.
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(blended[0], blended[1]), 0xD8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + r * stride + static_cast<std::ptrdiff_t>(i)), packed);
        }
    }
    return i;
}


[[gnu::noinline]] void blendRows(const std::uint16_t* __restrict upper, const std::uint16_t* __restrict lower,
                                 const std::uint16_t* weights, int rows, std::uint8_t* out, std::ptrdiff_t stride,
                                 std::size_t n) {
    struct Terms {
        __m128i highBase, highStep, lowBase, lowStep;
    };
    const __m128i highByte = _mm_set1_epi16(static_cast<short>(0xff00)), lowByte = _mm_set1_epi16(0xff);
    const __m128i half = _mm_set1_epi16(128);
    auto termsAt = [&](std::size_t i) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i));
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i));
        return Terms{_mm_add_epi16(_mm_and_si128(u, highByte), half), _mm_sub_epi16(_mm_srli_epi16(l, 8), _mm_srli_epi16(u, 8)),
                     _mm_slli_epi16(u, 8), _mm_sub_epi16(_mm_and_si128(l, lowByte), _mm_and_si128(u, lowByte))};
    };
    auto blend = [](const Terms& t, __m128i w) {
        const __m128i high = _mm_add_epi16(t.highBase, _mm_mullo_epi16(t.highStep, w));
        const __m128i low = _mm_add_epi16(t.lowBase, _mm_mullo_epi16(t.lowStep, w));
        return _mm_srli_epi16(_mm_add_epi16(high, _mm_srli_epi16(low, 8)), 8);
    };
    std::size_t i = hasAvx2() ? blendRowsWide(upper, lower, weights, rows, out, stride, n) : 0;
    for (; i + 16 <= n; i += 16) {
        const Terms first = termsAt(i), second = termsAt(i + 8);
        for (int r = 0; r < rows; ++r) {
            const __m128i w = _mm_set1_epi16(static_cast<short>(weights[r]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + r * stride + static_cast<std::ptrdiff_t>(i)),
                             _mm_packus_epi16(blend(first, w), blend(second, w)));
        }
    }
    for (; i < n; ++i) {
        const std::uint16_t u = upper[i], l = lower[i];
        const auto highBase = static_cast<std::uint16_t>((u & 0xff00) + 128), highStep = static_cast<std::uint16_t>((l >> 8) - (u >> 8));
        const auto lowBase = static_cast<std::uint16_t>(u << 8), lowStep = static_cast<std::uint16_t>((l & 255) - (u & 255));
        for (int r = 0; r < rows; ++r) {
            const auto high = static_cast<std::uint16_t>(highBase + highStep * weights[r]);
            const auto low = static_cast<std::uint16_t>(lowBase + lowStep * weights[r]);
            out[r * stride + static_cast<std::ptrdiff_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(high + (low >> 8)) >> 8);
        }
    }
}

// Bilinear scaling up, sample j standing at the centre of its block; weights in 1/256.
struct Tap {
    int first, second, weight;
};

std::vector<Tap> tapsOf(int n, int lowN, int factor) {
    std::vector<Tap> t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double u = std::clamp((i - (factor - 1) / 2.0) / factor, 0.0, static_cast<double>(lowN - 1));
        const int a = static_cast<int>(u);
        t[static_cast<std::size_t>(i)] = {a, std::min(a + 1, lowN - 1), static_cast<int>(std::lround((u - a) * 256))};
    }
    return t;
}

// Scales reduced rows of 4-channel pixels up across: out = first × (256 − w) + second × w per channel, at
// most 255 × 256, two pixels at a time in 16-bit lanes with each pixel's weights in its four lanes.
// Four pixels at a time where the processor has AVX2 (the same values): gives how many it did.
// A pixel's four bytes.
inline int pixelAt(const std::uint8_t* in, int x) {
    int v;
    std::memcpy(&v, in + x * 4, 4);
    return v;
}

[[gnu::target("avx2")]] std::size_t widenWide(const std::uint8_t* in, std::uint16_t* out, const Tap* taps, const std::uint16_t* rests,
                                              const std::uint16_t* weights, std::size_t n) {
    std::size_t x = 0;
    for (; x + 4 <= n; x += 4) {
        const Tap* t = taps + x;
        const __m256i first = _mm256_cvtepu8_epi16(
            _mm_set_epi32(pixelAt(in, t[3].first), pixelAt(in, t[2].first), pixelAt(in, t[1].first), pixelAt(in, t[0].first)));
        const __m256i second = _mm256_cvtepu8_epi16(
            _mm_set_epi32(pixelAt(in, t[3].second), pixelAt(in, t[2].second), pixelAt(in, t[1].second), pixelAt(in, t[0].second)));
        const __m256i rest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rests + x * 4));
        const __m256i weight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + x * 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4),
                            _mm256_add_epi16(_mm256_mullo_epi16(first, rest), _mm256_mullo_epi16(second, weight)));
    }
    return x;
}

class Widening {
public:
    explicit Widening(const std::vector<Tap>& taps) : taps_(taps), rests_(taps.size() * 4), weights_(taps.size() * 4) {
        for (std::size_t x = 0; x < taps.size(); ++x) {
            std::fill_n(&rests_[x * 4], 4, static_cast<std::uint16_t>(256 - taps[x].weight));
            std::fill_n(&weights_[x * 4], 4, static_cast<std::uint16_t>(taps[x].weight));
        }
    }

    void operator()(const std::uint8_t* in, std::uint16_t* out) const {
        const std::size_t n = taps_.size();
        const __m128i zero = _mm_setzero_si128();
        auto pixelPair = [&](int a, int b) {
            return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(pixelAt(in, a)), _mm_cvtsi32_si128(pixelAt(in, b))), zero);
        };
        std::size_t x = hasAvx2() ? widenWide(in, out, taps_.data(), rests_.data(), weights_.data(), n) : 0;
        for (; x + 2 <= n; x += 2) {
            const Tap &t0 = taps_[x], &t1 = taps_[x + 1];
            const __m128i first = pixelPair(t0.first, t1.first), second = pixelPair(t0.second, t1.second);
            const __m128i rest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&rests_[x * 4]));
            const __m128i weight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&weights_[x * 4]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4),
                             _mm_add_epi16(_mm_mullo_epi16(first, rest), _mm_mullo_epi16(second, weight)));
        }
        for (; x < n; ++x) {
            const Tap& t = taps_[x];
            for (std::size_t c = 0; c < 4; ++c) {
                out[x * 4 + c] = static_cast<std::uint16_t>(in[t.first * 4 + static_cast<int>(c)] * rests_[x * 4] +
                                                            in[t.second * 4 + static_cast<int>(c)] * weights_[x * 4]);
            }
        }
    }

private:
    const std::vector<Tap>& taps_;
    std::vector<std::uint16_t> rests_, weights_;
};

// The sums of the windows along a line of `channels`-byte pixels with its margins: sums[i] for each
// byte of the row, over `window` pixels from line[i] on.
void slideAlong(const std::uint8_t* line, std::size_t channels, std::size_t window, std::uint32_t* sums, std::size_t rowBytes) {
    const std::size_t ahead = window * channels;
    if (channels == 4) {
        // A pixel's four sums in the lanes of one register.
        const __m128i zero = _mm_setzero_si128();
        auto widened = [zero](const std::uint8_t* p) {
            int v;
            std::memcpy(&v, p, 4);
            return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero);
        };
        __m128i sum = zero;
        for (std::size_t i = 0; i < ahead; i += 4) sum = _mm_add_epi32(sum, widened(line + i));
        for (std::size_t i = 0; i < rowBytes; i += 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i), sum);
            sum = _mm_add_epi32(sum, _mm_sub_epi32(widened(line + i + ahead), widened(line + i)));
        }
        return;
    }
    for (std::size_t k = 0; k < channels; ++k) {
        std::uint32_t sum = 0;
        for (std::size_t i = k; i < ahead; i += channels) sum += line[i];
        for (std::size_t i = k; i < rowBytes; i += channels) {
            sums[i] = sum;
            sum += static_cast<std::uint32_t>(line[i + ahead]) - line[i];
        }
    }
}

// One box pass along each row of `in` into `out`: each channel of a pixel becomes the rounded mean of
// the 2r + 1 pixels around it, the edge pixels repeated beyond the edges.
void boxAcross(const std::uint8_t* in, std::ptrdiff_t inStride, std::uint8_t* out, std::ptrdiff_t outStride, int width,
               int height, int channels, int r, std::vector<std::uint8_t>& line, std::vector<std::uint32_t>& lineSums) {
    const auto c = static_cast<std::size_t>(channels);
    const auto window = static_cast<std::size_t>(2 * r + 1);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * c;
    // Pixel x of the row (−r ≤ x ≤ width + r) is at line[(x + r) × c]: r copies of the first pixel
    // before the row and r + 1 of the last after it, so that no sample needs clamping.
    line.resize(rowBytes + window * c);
    lineSums.resize(rowBytes);
    std::uint8_t* l = line.data();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = in + y * inStride;
        std::uint8_t* end = std::copy(row, row + rowBytes, l + static_cast<std::size_t>(r) * c);
        for (int i = 0; i < r; ++i) std::copy(row, row + c, l + static_cast<std::size_t>(i) * c);
        for (int i = 0; i <= r; ++i) std::copy(row + rowBytes - c, row + rowBytes, end + static_cast<std::size_t>(i) * c);
        slideAlong(l, c, window, lineSums.data(), rowBytes);
        averageOfWindows(lineSums.data(), out + y * outStride, rowBytes, static_cast<std::uint32_t>(r), static_cast<int>(window));
    }
}

// One box pass down the columns of `in` into `out`, rows of `rowBytes` bytes: running sums of all the
// rows' bytes at once, the first and last rows repeated beyond the edges.
void boxDown(const std::uint8_t* in, std::ptrdiff_t inStride, std::uint8_t* out, std::ptrdiff_t outStride,
             std::size_t rowBytes, int height, int r, std::vector<std::uint32_t>& columnSums) {
    const int window = 2 * r + 1;
    auto inRow = [&](int y) { return in + std::clamp(y, 0, height - 1) * inStride; };
    columnSums.assign(rowBytes, 0);
    std::uint32_t* sums = columnSums.data();
    for (int y = -r; y <= r; ++y) addRow(sums, inRow(y), rowBytes);
    for (int y = 0; y < height; ++y) {
        averageOfWindows(sums, out + y * outStride, rowBytes, static_cast<std::uint32_t>(r), window);
        if (y + 1 == height) break;
        addRow(sums, inRow(y + r + 1), rowBytes);
        subtractRow(sums, inRow(y - r), rowBytes);
    }
}

}  // namespace

int BoxBlur::reach(double sigma) {
    if (!(sigma >= 0.5)) return 0;
    return static_cast<int>(std::ceil(3 * sigma)) + 1;
}

std::array<int, 3> BoxBlur::boxWidths(double sigma) {
    sigma = std::min(sigma, 1000.0);
    double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    int upper = lower + 2;
    double m = (12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4);
    int count = static_cast<int>(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < 3; ++i) widths[static_cast<std::size_t>(i)] = i < count ? lower : upper;
    return widths;
}

int BoxBlur::spread(double sigma) {
    if (!(sigma >= 0.5) || !std::isfinite(sigma)) return 0;
    const std::array<int, 3> sizes = boxWidths(sigma);
    int total = 0;
    for (int size : sizes) total += std::max(0, (size - 1) / 2);
    return total;
}

void BoxBlur::applyToMask(std::uint8_t* mask, int width, int height, int stride, double sigma) {
    if (!(sigma >= 0.5) || !std::isfinite(sigma) || width <= 0 || height <= 0) return;
    auto row = [&](std::uint8_t* base, int s, int y) { return base + static_cast<std::ptrdiff_t>(y) * s; };
    // The rows [y0, y1) and columns [x0, x1) that hold anything; the blur grows them by each radius.
    int x0 = width, x1 = 0, y0 = height, y1 = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = row(mask, stride, y);
        int first = 0;
        while (first < width && line[first] == 0) ++first;
        if (first == width) continue;
        int last = width;
        while (line[last - 1] == 0) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    if (x0 >= x1) return;

    const std::array<int, 3> sizes = boxWidths(sigma);
    // Each pass reads one buffer and writes the other: rows of `mask` into `across`, then back.
    std::vector<std::uint8_t> across(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<std::uint8_t> line;
    std::vector<std::uint32_t> columnSums(static_cast<std::size_t>(width)), lineSums(static_cast<std::size_t>(width));
    for (int size : sizes) {
        const int r = (size - 1) / 2;
        if (r <= 0) continue;
        const int window = 2 * r + 1;
        const auto half = static_cast<std::uint32_t>(window / 2);

        // Across: each reached row, copied between 2r zeros on either side, summed along.
        const int nx0 = std::max(0, x0 - r), nx1 = std::min(width, x1 + r);
        line.assign(static_cast<std::size_t>(x1 - x0 + 4 * r + 2), 0);
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* in = row(mask, stride, y);
            std::uint8_t* out = row(across.data(), width, y);
            std::copy(in + x0, in + x1, line.begin() + 2 * r);
            // Column c is at line[c + 2r − x0]; the window of column nx0 starts at column nx0 − r.
            const auto n = static_cast<std::size_t>(nx1 - nx0);
            slideAlong(line.data() + (nx0 + r - x0), 1, static_cast<std::size_t>(window), lineSums.data(), n);
            averageOfWindows(lineSums.data(), out + nx0, n, half, window);
        }
        x0 = nx0;
        x1 = nx1;

        // Down: running sums of all reached columns at once, row by row.
        const int ny0 = std::max(0, y0 - r), ny1 = std::min(height, y1 + r);
        const auto n = static_cast<std::size_t>(x1 - x0);
        std::uint32_t* sums = columnSums.data();
        std::fill(sums, sums + n, 0u);
        auto reached = [&](int y) { return y >= y0 && y < y1; };
        auto acrossRow = [&](int y) { return row(across.data(), width, y) + x0; };
        for (int y = std::max(y0, ny0 - r); y < std::min(y1, ny0 + r + 1); ++y) addRow(sums, acrossRow(y), n);
        for (int y = ny0; y < ny1; ++y) {
            averageOfWindows(sums, row(mask, stride, y) + x0, n, half, window);
            if (reached(y + r + 1)) addRow(sums, acrossRow(y + r + 1), n);
            if (reached(y - r)) subtractRow(sums, acrossRow(y - r), n);
        }
        y0 = ny0;
        y1 = ny1;
    }
}

void BoxBlur::apply(std::uint8_t* pixels, int width, int height, int stride, int channels, double sigma) {
    if (!(sigma >= 0.5) || !std::isfinite(sigma) || width <= 0 || height <= 0) return;
    const std::array<int, 3> sizes = boxWidths(sigma);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    const auto across = static_cast<std::ptrdiff_t>(rowBytes);
    // Each box goes along the rows into `rows`, then down its columns back into the pixels.
    std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(height)), line;
    std::vector<std::uint32_t> sums;
    for (int size : sizes) {
        const int r = (size - 1) / 2;
        if (r <= 0) continue;
        boxAcross(pixels, stride, rows.data(), across, width, height, channels, r, line, sums);
        boxDown(rows.data(), across, pixels, stride, rowBytes, height, r, sums);
    }
}

void BoxBlur::tintPixels(std::uint8_t* pixels, std::size_t count, const std::uint8_t* tint) {
    // In 16-bit lanes (byte × keep + 128 stays below 2¹⁶), the tint's bytes laid out for 16 at a time.
    const auto keep = static_cast<std::uint16_t>(255 - tint[3]);
    std::uint16_t laid[16];
    for (std::size_t k = 0; k < 16; ++k) laid[k] = tint[k % 4];
    auto one = [keep](std::uint8_t byte, std::uint16_t add) {
        const auto t = static_cast<std::uint16_t>(byte * keep + 128);
        const auto kept = static_cast<std::uint16_t>(static_cast<std::uint16_t>(t + (t >> 8)) >> 8);  // t + t ÷ 256 < 2¹⁶
        return static_cast<std::uint8_t>(std::min<std::uint16_t>(255, static_cast<std::uint16_t>(add + kept)));
    };
    const std::size_t n = count * 4;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        for (std::size_t k = 0; k < 16; ++k) pixels[i + k] = one(pixels[i + k], laid[k]);
    }
    for (; i < n; ++i) pixels[i] = one(pixels[i], laid[i % 4]);
}

int BoxBlur::reduction(double sigma) {
    if (!(sigma >= 0.5) || !std::isfinite(sigma)) return 1;
    return std::max(1, std::min(8, static_cast<int>(std::min(sigma, 1000.0) / 4)));
}

void BoxBlur::applyReduced(std::uint8_t* pixels, int width, int height, int stride, double sigma, const std::uint8_t* tint) {
    if (width <= 0 || height <= 0) return;
    const bool blurs = sigma >= 0.5 && std::isfinite(sigma);
    const int factor = reduction(sigma);
    if (factor < 2) {
        if (blurs) apply(pixels, width, height, stride, 4, sigma);
        for (int y = 0; tint && y < height; ++y) tintPixels(pixels + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(width), tint);
        return;
    }
    const int lw = (width + factor - 1) / factor;
    const int lh = (height + factor - 1) / factor;
    const std::size_t lowStride = static_cast<std::size_t>(lw) * 4;
    std::vector<std::uint8_t> low(lowStride * static_cast<std::size_t>(lh));

    // Block averages (the last row and column of blocks may be partial): column sums over the block's
    // rows, then sums over the block's columns. A block holds at most 64 pixels, so 16 bits hold its sums.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint16_t> columnSums(rowBytes);
    for (int by = 0; by < lh; ++by) {
        const int y0 = by * factor, y1 = std::min(height, y0 + factor);
        std::uint16_t* sums = columnSums.data();
        sumRows(pixels + static_cast<std::ptrdiff_t>(y0) * stride, stride, y1 - y0, sums, rowBytes);
        std::uint8_t* out = &low[static_cast<std::size_t>(by) * lowStride];
        for (int bx = 0; bx < lw; ++bx) {
            const int x0 = bx * factor, x1 = std::min(width, x0 + factor);
            const RoundedQuotient mean(static_cast<std::uint32_t>((x1 - x0) * (y1 - y0)));
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (const std::uint16_t* p = sums + x0 * 4; p != sums + x1 * 4; p += 4) {
                for (int c = 0; c < 4; ++c) sum[c] += p[c];
            }
            for (int c = 0; c < 4; ++c) out[bx * 4 + c] = mean(sum[c]);
        }
    }
    blurReducedInto(low.data(), factor, pixels, width, height, stride, sigma, tint);
}

void BoxBlur::blurReducedInto(std::uint8_t* low, int factor, std::uint8_t* pixels, int width, int height, int stride,
                              double sigma, const std::uint8_t* tint) {
    if (width <= 0 || height <= 0 || factor < 1) return;
    sigma = std::min(sigma, 1000.0);
    const int lw = (width + factor - 1) / factor;
    const int lh = (height + factor - 1) / factor;
    const std::size_t lowStride = static_cast<std::size_t>(lw) * 4;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;

    // The averaging and the bilinear scaling blur too (variances (f² − 1) ÷ 12 and f² ÷ 6 pixels²): the
    // reduced blur makes up the rest.
    const double f = factor;
    const double rest = sigma * sigma - (f * f - 1) / 12 - f * f / 6;
    apply(low, lw, lh, static_cast<int>(lowStride), 4, std::sqrt(std::max(rest, 0.0)) / f);
    if (tint) tintPixels(low, static_cast<std::size_t>(lw) * static_cast<std::size_t>(lh), tint);

    const std::vector<Tap> columns = tapsOf(width, lw, factor), rows = tapsOf(height, lh, factor);
    // Reduced rows scaled up across, the two a full row lies between kept while they serve, with the terms
    // of their blends; then each full row is a blend of the two.
    const Widening widening(columns);
    auto widen = [&](int lowRow, std::vector<std::uint16_t>& wide) {
        widening(&low[static_cast<std::size_t>(lowRow) * lowStride], wide.data());
    };
    std::vector<std::uint16_t> upper(rowBytes), lower(rowBytes);
    std::vector<std::uint16_t> weights;
    int upperRow = -1, lowerRow = -1;
    for (int y = 0; y < height;) {
        const Tap& r = rows[static_cast<std::size_t>(y)];
        if (upperRow != r.first) {
            if (lowerRow == r.first) {
                std::swap(upper, lower);
                std::swap(upperRow, lowerRow);
            } else {
                widen(r.first, upper);
                upperRow = r.first;
            }
        }
        if (lowerRow != r.second) {
            widen(r.second, lower);
            lowerRow = r.second;
        }
        // The rows that lie between the same two.
        weights.clear();
        int end = y;
        for (; end < height && rows[static_cast<std::size_t>(end)].first == r.first && rows[static_cast<std::size_t>(end)].second == r.second; ++end) {
            weights.push_back(static_cast<std::uint16_t>(rows[static_cast<std::size_t>(end)].weight));
        }
        blendRows(upper.data(), lower.data(), weights.data(), end - y, pixels + static_cast<std::ptrdiff_t>(y) * stride, stride, rowBytes);
        y = end;
    }
}

}  // namespace platform
