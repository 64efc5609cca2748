#include "platform/graphics/ProjectiveResampler.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

namespace {

std::uint32_t load(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::uint32_t at(const PixelPlane& p, int x, int y) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return 0;
    return load(p.data + static_cast<std::ptrdiff_t>(y) * p.stride + x * 4);
}

// Each weight from 0 to 256 in all eight 16-bit lanes.
struct WeightTable {
    __m128i lanes[257];
    WeightTable() {
        for (int i = 0; i <= 256; ++i) lanes[i] = _mm_set1_epi16(static_cast<short>(i));
    }
};

const __m128i* weights() {
    static const WeightTable table;
    return table.lanes;
}

// The 2 × 2 block `top` (two pixels) over `bottom` mixed bilinearly, `fx` and `fy` 256ths of the way
// across and down: all four channels at once, down the columns, then across.
[[gnu::always_inline]] inline std::uint32_t mixBlock(std::uint64_t top, std::uint64_t bottom, int fx, int fy, const __m128i* weights) {
    const __m128i zero = _mm_setzero_si128();
    __m128i upper = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(top)), zero);
    __m128i lower = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(bottom)), zero);
    __m128i column = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(upper, weights[256 - fy]), _mm_mullo_epi16(lower, weights[fy])), 8);
    __m128i right = _mm_unpackhi_epi64(column, column);
    __m128i mixed = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(column, weights[256 - fx]), _mm_mullo_epi16(right, weights[fx])), 8);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, mixed)));
}

// Samples a picture bilinearly between pixel centres, transparent beyond its edges.
class Sampler {
public:
    explicit Sampler(const PixelPlane& p)
        : p_(p), weights_(weights()), width_(p.width), height_(p.height) {}

    // The picture at (u, v), in pixels.
    [[gnu::always_inline]] std::uint32_t operator()(double u, double v) const {
        // Shifted by half a pixel to the centres and one more, so that truncation is the floor.
        u += 0.5;
        v += 0.5;
        if (!(u > 0 && v > 0 && u < width_ + 1 && v < height_ + 1)) return 0;
        int fixedU = static_cast<int>(u * 256), fixedV = static_cast<int>(v * 256);
        int x = (fixedU >> 8) - 1, y = (fixedV >> 8) - 1;
        int fx = fixedU & 255, fy = fixedV & 255;
        std::uint64_t top, bottom;
        if (x >= 0 && y >= 0 && x + 1 < p_.width && y + 1 < p_.height) {
            const std::uint8_t* row = p_.data + static_cast<std::ptrdiff_t>(y) * p_.stride + x * 4;
            std::memcpy(&top, row, 8);
            std::memcpy(&bottom, row + p_.stride, 8);
        } else {
            top = at(p_, x, y) | static_cast<std::uint64_t>(at(p_, x + 1, y)) << 32;
            bottom = at(p_, x, y + 1) | static_cast<std::uint64_t>(at(p_, x + 1, y + 1)) << 32;
        }
        if ((top | bottom) == 0) return 0;  // clear all round: most of an illustration's box
        return mixBlock(top, bottom, fx, fy, weights_);
    }

    // `count` samples from (u, v) on by (du, dv), in 65536ths of a pixel shifted as above, into `out`;
    // false (nothing written) unless every 2 × 2 block they read lies within the picture.
    bool steppedWithin(std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int count, std::uint32_t* out) const {
        const std::int64_t lastU = u + du * (count - 1), lastV = v + dv * (count - 1);
        auto within = [](std::int64_t f, int size) { return f >= 65536 && (f >> 16) < size; };
        if (!within(u, p_.width) || !within(lastU, p_.width) || !within(v, p_.height) || !within(lastV, p_.height)) return false;
        for (int i = 0; i < count; ++i, u += du, v += dv) {
            const std::uint8_t* row =
                p_.data + static_cast<std::ptrdiff_t>((v >> 16) - 1) * p_.stride + static_cast<std::ptrdiff_t>((u >> 16) - 1) * 4;
            std::uint64_t top, bottom;
            std::memcpy(&top, row, 8);
            std::memcpy(&bottom, row + p_.stride, 8);
            out[i] = (top | bottom) == 0 ? 0 : mixBlock(top, bottom, static_cast<int>((u >> 8) & 255), static_cast<int>((v >> 8) & 255), weights_);
        }
        return true;
    }

private:
    const PixelPlane& p_;
    const __m128i* weights_;
    double width_;
    double height_;
};

// Which 8 × 8 tiles of a picture hold anything but clear pixels: a span whose samples all fall on
// clear tiles is left clear without sampling (most of an illustration's box is clear).
class ClearTiles {
public:
    static constexpr int kTile = 8;
    explicit ClearTiles(const PixelPlane& p)
        : width_(p.width), height_(p.height), across_((p.width + kTile - 1) / kTile), down_((p.height + kTile - 1) / kTile),
          held_(static_cast<std::size_t>(across_ + 1) * static_cast<std::size_t>(down_ + 1), 0) {
        std::vector<std::uint8_t> tiles(static_cast<std::size_t>(across_), 0);
        for (int y = 0; y < p.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(p.data + static_cast<std::ptrdiff_t>(y) * p.stride);
            const int whole = p.width / kTile;
            for (int tx = 0; tx < whole; ++tx) {
                if (tiles[tx]) continue;
                __m128i any = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + tx * kTile)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + tx * kTile + 4)));
                tiles[tx] = _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF;
            }
            for (int tx = whole; tx < across_; ++tx) {
                std::uint32_t any = 0;
                for (int x = tx * kTile; x < p.width; ++x) any |= row[x];
                tiles[tx] = tiles[tx] || any != 0;
            }
            if ((y + 1) % kTile != 0 && y + 1 != p.height) continue;
            // A row of tiles done: summed with those above, so that any block of them is counted at once.
            const int ty = y / kTile;
            int inRow = 0;
            for (int tx = 0; tx < across_; ++tx) {
                inRow += tiles[tx];
                held_[index(tx + 1, ty + 1)] = held_[index(tx + 1, ty)] + inRow;
            }
            std::fill(tiles.begin(), tiles.end(), 0);
        }
    }

    // True when every sample between picture points a and b (and so the 2 × 2 pixels each reads)
    // lies on clear tiles or outside the picture.
    bool clearBetween(Point a, Point b) const {
        // A pixel more each way than the samples read: the stepped points may round past the ends.
        const int x0 = std::max(0, floorNear(std::min(a.x, b.x) - 0.5, width_) - 1);
        const int y0 = std::max(0, floorNear(std::min(a.y, b.y) - 0.5, height_) - 1);
        const int x1 = std::min(width_ - 1, floorNear(std::max(a.x, b.x) - 0.5, width_) + 2);
        const int y1 = std::min(height_ - 1, floorNear(std::max(a.y, b.y) - 0.5, height_) + 2);
        if (x1 < x0 || y1 < y0) return true;
        const int tx0 = x0 / kTile, ty0 = y0 / kTile, tx1 = x1 / kTile + 1, ty1 = y1 / kTile + 1;
        return held_[index(tx1, ty1)] - held_[index(tx0, ty1)] - held_[index(tx1, ty0)] + held_[index(tx0, ty0)] == 0;
    }

private:
    // The floor of v, within a few pixels of [0, size]: what lies further out is as far as that.
    static int floorNear(double v, int size) {
        constexpr double kFar = 4;
        v = std::clamp(v, -kFar, size + kFar);
        return static_cast<int>(v + kFar) - static_cast<int>(kFar);
    }
    std::size_t index(int tx, int ty) const {
        return static_cast<std::size_t>(ty) * static_cast<std::size_t>(across_ + 1) + static_cast<std::size_t>(tx);
    }
    int width_, height_, across_, down_;
    std::vector<std::int32_t> held_;  // tiles holding something, in those above and left of each corner
};

// A quantity linear along a row: value at x = 0 (the first pixel's centre) plus x steps.
struct Linear {
    double start;
    double step;
    double at(double x) const { return start + step * x; }
};

// Narrows [low, high] to where sign·f(x) > 0 (≥ 0 when `orEqual`).
void keepPositive(const Linear& f, double sign, double& low, double& high) {
    double a = sign * f.start, b = sign * f.step;
    if (b == 0) {
        if (!(a >= 0)) high = low - 1;
        return;
    }
    double root = -a / b;
    if (b > 0) {
        low = std::max(low, root);
    } else {
        high = std::min(high, root);
    }
}

}  // namespace

void resampleProjected(const PixelPlane& picture, const AffineTransform& planeToPicture,
                       const ProjectiveTransform& targetToPlane, const ProjectiveTransform& depth, double minimumW,
                       const PixelPlane& target, Resampling resampling) {
    const ProjectiveTransform& m = targetToPlane;
    const AffineTransform& q = planeToPicture;
    const Sampler sample(picture);
    const ClearTiles clear(picture);
    for (int y = 0; y < target.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(target.data + static_cast<std::ptrdiff_t>(y) * target.stride);
        std::fill(row, row + target.width, 0u);
        // The plane point of pixel x is (X, Y) / W with X, Y, W linear along the row; so are the
        // picture coordinates times W (U, V) and the depth's margin times W (D).
        double cy = y + 0.5;
        Linear X{m.a * 0.5 + m.c * cy + m.tx, m.a}, Y{m.b * 0.5 + m.d * cy + m.ty, m.b};
        Linear W{m.px * 0.5 + m.py * cy + m.pw, m.px};
        auto combine = [&](double kx, double ky, double kw) {
            return Linear{kx * X.start + ky * Y.start + kw * W.start, kx * X.step + ky * Y.step + kw * W.step};
        };
        Linear U = combine(q.a, q.c, q.tx), V = combine(q.b, q.d, q.ty);
        Linear D = combine(depth.px, depth.py, depth.pw - minimumW);
        // The row in the parts where W keeps its sign; in each, the pixels whose plane point lies in
        // front and whose sample can touch the picture form one interval.
        for (double sign : {1.0, -1.0}) {
            double low = 0, high = target.width - 1;
            keepPositive(W, sign, low, high);
            keepPositive(D, sign, low, high);
            keepPositive(combine(q.a, q.c, q.tx + 0.5), sign, low, high);  // u > −½
            keepPositive(combine(-q.a, -q.c, picture.width + 0.5 - q.tx), sign, low, high);
            keepPositive(combine(q.b, q.d, q.ty + 0.5), sign, low, high);
            keepPositive(combine(-q.b, -q.d, picture.height + 0.5 - q.ty), sign, low, high);
            if (!(high >= low)) continue;
            int first = std::max(0, static_cast<int>(std::floor(low)));
            int last = std::min(target.width - 1, static_cast<int>(std::ceil(high)));
            // Spans of pixels between exact ends, the picture coordinates stepped linearly inside
            // when that stays within a twentieth of a pixel of the exact ones (checked half-way).
            constexpr int kSpan = 16;
            constexpr double kTolerance = 0.05;
            auto exact = [&](double x) {
                double inverse = 1 / W.at(x);
                return Point{U.at(x) * inverse, V.at(x) * inverse};
            };
            auto visible = [&](int x) { return sign * W.at(x) > 0 && sign * D.at(x) >= 0; };
            auto eachExactly = [&](int begin, int end) {
                for (int x = begin; x <= end; ++x) {
                    if (!visible(x)) continue;
                    Point p = exact(x);
                    row[x] = sample(p.x, p.y);
                }
            };
            auto within = [&](Point a, Point b, Point mid) {
                Point guess = (a + b) * 0.5;
                return std::abs(mid.x - guess.x) <= kTolerance && std::abs(mid.y - guess.y) <= kTolerance;
            };
            // The span from a at `begin`, stepped linearly (the exact points within the tolerance).
            auto stepLinearly = [&](int begin, int end, Point a, Point step) {
                for (int x = begin; x <= end; ++x) {
                    Point p = a + step * (x - begin);
                    row[x] = sample(p.x, p.y);
                }
            };
            // In motion: a span that is not linear enough is halved (down to four pixels) rather
            // than worked out pixel by pixel, and stepped in fixed point inside the picture. Its
            // ends are in front of the eye, so all of it is.
            auto halving = [&](auto& self, int begin, int end, Point a, Point b) -> void {
                if (!within(a, b, exact((begin + end) / 2.0))) {
                    if (end - begin < 4) return eachExactly(begin, end);
                    const int middle = (begin + end) / 2;
                    self(self, begin, middle, a, exact(middle));
                    self(self, middle + 1, end, exact(middle + 1), b);
                    return;
                }
                const int count = end - begin + 1;
                const Point step = (b - a) * (1.0 / (end - begin));
                auto fixed = [](double f) { return static_cast<std::int64_t>(std::floor(f * 65536 + 0.5)); };
                if (!sample.steppedWithin(fixed(a.x + 0.5), fixed(a.y + 0.5), fixed(step.x), fixed(step.y), count, row + begin)) {
                    stepLinearly(begin, end, a, step);
                }
            };
            for (int begin = first; begin <= last; begin += kSpan) {
                int end = std::min(last, begin + kSpan - 1);
                if (resampling == Resampling::inMotion) {
                    if (end - begin < 2 || !visible(begin) || !visible(end)) {
                        eachExactly(begin, end);
                        continue;
                    }
                    // A row through a projection is a line through the picture: every sample lies
                    // between the ends'.
                    const Point a = exact(begin), b = exact(end);
                    if (!clear.clearBetween(a, b)) halving(halving, begin, end, a, b);
                    continue;
                }
                bool stepped = false;
                if (end - begin >= 2 && visible(begin) && visible(end)) {
                    Point a = exact(begin), b = exact(end);
                    if (within(a, b, exact((begin + end) / 2.0))) {
                        if (clear.clearBetween(a, b)) continue;  // the row is clear already
                        stepLinearly(begin, end, a, (b - a) * (1.0 / (end - begin)));
                        stepped = true;
                    }
                }
                if (!stepped) eachExactly(begin, end);
            }
        }
    }
}

}  // namespace platform
