#include "platform/graphics/PictureScaling.hpp"

#include <cairo.h>
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/CpuFeatures.hpp"

// The pattern's arithmetic, step by step: the device → picture matrix as the context composes it
// (with its own matrix functions), split into a whole-pixel offset and a 16.16 fixed-point matrix
// aimed at the middle of what is drawn, then each pixel's centre taken through it. Nearest takes the
// picture pixel it falls in; bilinear weighs four in 128ths: ((top·(128 − wy) + bottom·wy) of the
// left column·(128 − wx) + the same of the right·wx) over 2¹⁴. The sums are exact integers, so
// blending the rows first, then across, gives the same bytes.

namespace platform {

namespace {

using Fixed = std::int32_t;

// To 16.16, to nearest (ties to even), as the context converts.
Fixed toFixed(double d) { return static_cast<Fixed>(static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(d + 103079215104.0))); }

double fromFixed(Fixed f) { return f / 65536.0; }

struct FixedMatrix {
    std::int64_t xx, xy, x0, yx, yy, y0;
};

// A point (16.16) through the matrix, its whole part exact and its fraction rounded, as the
// compositor does.
void transformPoint(const FixedMatrix& t, std::int64_t x, std::int64_t y, std::int64_t& outX, std::int64_t& outY) {
    constexpr std::int64_t w = 65536;
    outX = t.xx * (x >> 16) + t.xy * (y >> 16) + t.x0 * (w >> 16) + ((t.xx * (x & 0xFFFF) + t.xy * (y & 0xFFFF) + 0x8000) >> 16);
    outY = t.yx * (x >> 16) + t.yy * (y >> 16) + t.y0 * (w >> 16) + ((t.yx * (x & 0xFFFF) + t.yy * (y & 0xFFFF) + 0x8000) >> 16);
}

// The fixed-point matrix for `m` (device → picture) and the whole pixels split off it, so that
// the translation stays small and the middle of the drawing, (xc, yc), lands where `m` puts it.
FixedMatrix toFixedMatrix(cairo_matrix_t m, double xc, double yc, int& offsetX, int& offsetY) {
    offsetX = offsetY = 0;
    if (m.x0 != 0.0 || m.y0 != 0.0) {
        double tx = m.x0, ty = m.y0, norm = std::max(std::fabs(tx), std::fabs(ty));
        for (int i = -1; i < 2; i += 2) {
            for (int j = -1; j < 2; j += 2) {
                double den = (m.xx + i) * (m.yy + j) - m.xy * m.yx;
                if (std::fabs(den) < DBL_EPSILON) continue;
                double x = m.y0 * m.xy - m.x0 * (m.yy + j);
                double y = m.x0 * m.yx - m.y0 * (m.xx + i);
                den = 1 / den;
                x *= den;
                y *= den;
                const double n = std::max(std::fabs(x), std::fabs(y));
                if (norm > n) {
                    norm = n;
                    tx = x;
                    ty = y;
                }
            }
        }
        tx = std::floor(tx);
        ty = std::floor(ty);
        offsetX = static_cast<int>(-tx);
        offsetY = static_cast<int>(-ty);
        cairo_matrix_translate(&m, tx, ty);
    }
    FixedMatrix f{toFixed(m.xx), toFixed(m.xy), toFixed(m.x0), toFixed(m.yx), toFixed(m.yy), toFixed(m.y0)};
    cairo_matrix_t inverse = m;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return f;
    for (int round = 0; round < 5; ++round) {
        std::int64_t px = 0, py = 0;
        transformPoint(f, toFixed(xc), toFixed(yc), px, py);
        if (px != static_cast<Fixed>(px) || py != static_cast<Fixed>(py)) break;
        double x = fromFixed(static_cast<Fixed>(px)), y = fromFixed(static_cast<Fixed>(py));
        cairo_matrix_transform_point(&inverse, &x, &y);
        x -= xc;
        y -= yc;
        cairo_matrix_transform_distance(&m, &x, &y);
        const Fixed dx = toFixed(x), dy = toFixed(y);
        f.x0 -= dx;
        f.y0 -= dy;
        if (dx == 0 && dy == 0) break;
    }
    return f;
}

// Where each canvas column samples: the pair of blended picture columns (an index into the row of
// blends, which repeats its first and last so that a pair past an edge is that edge twice) and the
// weights of the pair, (128 − wx, wx) for each of the four components.
struct Columns {
    std::vector<std::ptrdiff_t> offsets;  // of each pair, in bytes
    std::vector<std::int16_t> weights;  // 8 a column
    int first = 0, last = 0;            // the picture columns blended
};

// The two picture rows blended for one canvas row, from picture column `from` on: (top·(128 − wy) +
// bottom·wy) per component, up to 32,640 each, at entry column − first + 1.
void blendRows(const std::uint8_t* top, const std::uint8_t* bottom, int wy, const Columns& columns, int from, std::uint16_t* blends) {
    for (int c = from; c <= columns.last; ++c) {
        for (int k = 0; k < 4; ++k) {
            blends[(c - columns.first + 1) * 4 + k] = static_cast<std::uint16_t>(top[c * 4 + k] * (128 - wy) + bottom[c * 4 + k] * wy);
        }
    }
}

// Four picture columns at a time; returns the column it stopped at.
[[gnu::target("avx2")]] int blendRowsWide(const std::uint8_t* top, const std::uint8_t* bottom, int wy, const Columns& columns,
                                          std::uint16_t* blends) {
    const __m256i wt = _mm256_set1_epi16(static_cast<short>(128 - wy)), wb = _mm256_set1_epi16(static_cast<short>(wy));
    int c = columns.first;
    for (; c + 4 <= columns.last + 1; c += 4) {
        const __m256i t = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + c * 4)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + c * 4)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(blends + (c - columns.first + 1) * 4),
                            _mm256_add_epi16(_mm256_mullo_epi16(t, wt), _mm256_mullo_epi16(b, wb)));
    }
    return c;
}

void blendAcross(const std::uint16_t* blends, const Columns& columns, int from, int width, std::uint8_t* out) {
    for (int x = from; x < width; ++x) {
        const std::uint16_t* pair = blends + columns.offsets[static_cast<std::size_t>(x)] / 2;
        const std::int16_t* w = columns.weights.data() + static_cast<std::size_t>(x) * 8;
        for (int k = 0; k < 4; ++k) out[x * 4 + k] = static_cast<std::uint8_t>((pair[k] * w[0] + pair[4 + k] * w[1]) >> 14);
    }
}

// Two canvas pixels: each pair of blends one 16-byte load, interleaved left/right and weighed with
// one multiply-add.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i twoAcross(const std::uint8_t* blends, std::ptrdiff_t first,
                                                                     std::ptrdiff_t second, const std::int16_t* weights,
                                                                     __m256i interleave) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blends + first));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blends + second));
    const __m256i lr = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1), interleave);
    return _mm256_srli_epi32(_mm256_madd_epi16(lr, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights))), 14);
}

// Eight canvas pixels at a time.
[[gnu::target("avx2")]] int blendAcrossWide(const std::uint16_t* blends, const Columns& columns, int width, std::uint8_t* out) {
    const __m256i interleave = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,  //
                                                0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(blends);
    const std::ptrdiff_t* at = columns.offsets.data();
    const std::int16_t* w = columns.weights.data();
    int x = 0;
    for (; x + 8 <= width; x += 8, at += 8, w += 64) {
        const __m256i p01 = twoAcross(bytes, at[0], at[1], w, interleave);
        const __m256i p23 = twoAcross(bytes, at[2], at[3], w + 16, interleave);
        const __m256i p45 = twoAcross(bytes, at[4], at[5], w + 32, interleave);
        const __m256i p67 = twoAcross(bytes, at[6], at[7], w + 48, interleave);
        // [p0 p2 p4 p6 | p1 p3 p5 p7], put in order.
        const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(p01, p23), _mm256_packs_epi32(p45, p67));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4), _mm256_permutevar8x32_epi32(packed, order));
    }
    return x;
}

// Where the canvas's first pixel centre lands in the picture (16.16, as the pattern steps from it)
// and the step across and down; none where the pattern draws otherwise.
struct Stepping {
    std::int64_t startX = 0, startY = 0, stepX = 0, stepY = 0;
};

std::optional<Stepping> steppingOf(const Bitmap& picture, const Rect& dest, const AffineTransform& ctm, const PixelPlane& canvas) {
    const int pw = picture.pixelWidth(), ph = picture.pixelHeight();
    if (pw <= 0 || ph <= 0 || canvas.width <= 0 || canvas.height <= 0 || !picture.data() || !canvas.data) return std::nullopt;
    if (ctm.b != 0 || ctm.c != 0 || !(ctm.a > 0) || !(ctm.d > 0) || !(dest.width() > 0) || !(dest.height() > 0)) return std::nullopt;
    // Device → picture, composed as the context composes a pattern's matrix with its own.
    cairo_matrix_t toUser{ctm.a, ctm.b, ctm.c, ctm.d, ctm.tx, ctm.ty};
    if (cairo_matrix_invert(&toUser) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    cairo_matrix_t toPicture;
    cairo_matrix_init_scale(&toPicture, pw / dest.width(), ph / dest.height());
    cairo_matrix_translate(&toPicture, -dest.minX(), -dest.minY());
    cairo_matrix_t m;
    cairo_matrix_multiply(&m, &toUser, &toPicture);
    // Near a unity scale the pattern skips its aim at the middle (a determinant within 1/256 of ±1),
    // and at one it copies; huge coordinates leave the fixed-point range.
    const double determinant = m.xx * m.yy - m.yx * m.xy;
    if (std::fabs(determinant * determinant - 1.0) < 1.0 / 256 || !std::isfinite(m.x0) || !std::isfinite(m.y0) ||
        std::fabs(m.x0) > 1e9 || std::fabs(m.y0) > 1e9) {
        return std::nullopt;
    }
    int offsetX = 0, offsetY = 0;
    const FixedMatrix f = toFixedMatrix(m, canvas.width / 2., canvas.height / 2., offsetX, offsetY);
    Stepping s{0, 0, f.xx, f.yy};
    transformPoint(f, (static_cast<std::int64_t>(offsetX) << 16) + 0x8000, (static_cast<std::int64_t>(offsetY) << 16) + 0x8000, s.startX,
                   s.startY);
    const auto fits = [](std::int64_t v) { return v >= INT32_MIN + 0x10000 && v <= INT32_MAX - 0x10000; };
    if (!fits(s.startX) || !fits(s.startY) || !fits(s.startX + s.stepX * canvas.width) || !fits(s.startY + s.stepY * canvas.height)) {
        return std::nullopt;
    }
    return s;
}

// Each pixel the nearest picture pixel: its centre less the smallest step, so that a centre on a
// boundary takes the pixel before. A canvas row that samples the same picture row as the one above
// is a copy of it.
void scaleNearest(const Bitmap& picture, const Stepping& s, const PixelPlane& canvas) {
    const int pw = picture.pixelWidth(), ph = picture.pixelHeight();
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(canvas.width));
    for (int x = 0; x < canvas.width; ++x) {
        columns[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(std::clamp(static_cast<Fixed>(s.startX - 1 + s.stepX * x) >> 16, 0, pw - 1));
    }
    const std::size_t rowBytes = static_cast<std::size_t>(canvas.width) * 4;
    int sampled = -1;
    const std::uint8_t* previous = nullptr;
    for (int y = 0; y < canvas.height; ++y) {
        const int row = std::clamp(static_cast<Fixed>(s.startY - 1 + s.stepY * y) >> 16, 0, ph - 1);
        std::uint8_t* out = canvas.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.stride);
        if (row == sampled) {
            std::memcpy(out, previous, rowBytes);
        } else {
            const auto* in = reinterpret_cast<const std::uint32_t*>(picture.data() + static_cast<std::size_t>(row) * picture.bytesPerRow());
            auto* pixels = reinterpret_cast<std::uint32_t*>(out);
            for (int x = 0; x < canvas.width; ++x) pixels[x] = in[columns[static_cast<std::size_t>(x)]];
            sampled = row;
        }
        previous = out;
    }
}

void scaleBilinear(const Bitmap& picture, const Stepping& s, const PixelPlane& canvas) {
    const int pw = picture.pixelWidth(), ph = picture.pixelHeight();
    const std::int64_t startX = s.startX - 0x8000, startY = s.startY - 0x8000;
    Columns columns;
    columns.offsets.resize(static_cast<std::size_t>(canvas.width));
    columns.weights.resize(static_cast<std::size_t>(canvas.width) * 8);
    int lowest = pw - 1, highest = 0;
    for (int x = 0; x < canvas.width; ++x) {
        const auto vx = static_cast<Fixed>(startX + s.stepX * x);
        const int left = vx >> 16;
        lowest = std::min(lowest, std::clamp(left, 0, pw - 1));
        highest = std::max(highest, std::clamp(left + 1, 0, pw - 1));
    }
    columns.first = lowest;
    columns.last = highest;
    for (int x = 0; x < canvas.width; ++x) {
        const auto vx = static_cast<Fixed>(startX + s.stepX * x);
        // Blend entry e holds picture column first + e − 1; a pair past an edge is that edge twice.
        const int entry = std::clamp(vx >> 16, columns.first - 1, columns.last) - columns.first + 1;
        columns.offsets[static_cast<std::size_t>(x)] = static_cast<std::ptrdiff_t>(entry) * 8;
        const auto wx = static_cast<std::int16_t>((vx >> 9) & 127);
        for (int k = 0; k < 4; ++k) {
            columns.weights[static_cast<std::size_t>(x) * 8 + 2 * k] = static_cast<std::int16_t>(128 - wx);
            columns.weights[static_cast<std::size_t>(x) * 8 + 2 * k + 1] = wx;
        }
    }

    const bool wide = hasAvx2();
    const std::size_t entries = static_cast<std::size_t>(columns.last - columns.first + 3);
    std::vector<std::uint16_t> blends(entries * 4);
    const std::uint8_t* rows = picture.data();
    const std::size_t rowBytes = picture.bytesPerRow();
    for (int y = 0; y < canvas.height; ++y) {
        const auto vy = static_cast<Fixed>(startY + s.stepY * y);
        const int wy = (vy >> 9) & 127;
        const std::uint8_t* top = rows + static_cast<std::size_t>(std::clamp(vy >> 16, 0, ph - 1)) * rowBytes;
        const std::uint8_t* bottom = rows + static_cast<std::size_t>(std::clamp((vy >> 16) + 1, 0, ph - 1)) * rowBytes;
        blendRows(top, bottom, wy, columns, wide ? blendRowsWide(top, bottom, wy, columns, blends.data()) : columns.first, blends.data());
        std::memcpy(blends.data(), blends.data() + 4, 8);
        std::memcpy(blends.data() + (entries - 1) * 4, blends.data() + (entries - 2) * 4, 8);
        std::uint8_t* out = canvas.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.stride);
        blendAcross(blends.data(), columns, wide ? blendAcrossWide(blends.data(), columns, canvas.width, out) : 0, canvas.width, out);
    }
}

}  // namespace

bool scalePictureOnto(const Bitmap& picture, const Rect& dest, const AffineTransform& ctm, ImageFilter filter, const PixelPlane& canvas) {
    const auto stepping = steppingOf(picture, dest, ctm, canvas);
    if (!stepping) return false;
    if (filter == ImageFilter::fast) {
        scaleNearest(picture, *stepping, canvas);
    } else {
        scaleBilinear(picture, *stepping, canvas);
    }
    return true;
}

}  // namespace platform
