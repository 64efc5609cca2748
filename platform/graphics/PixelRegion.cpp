/*
 * Works on lists of half-open pixel rectangles: it finds large ones well inside a convex outline,
 * cuts one out of many, and makes overlapping ones disjoint. The disjoint pass first joins
 * rectangles where that costs little area, then subtracts those already accepted from each later
 * one. No state is kept between calls.
 */
#include "platform/graphics/PixelRegion.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace platform {

std::vector<PixelRect> PixelRegion::without(const std::vector<PixelRect>& rects, const PixelRect& cut) {
    std::vector<PixelRect> left;
    for (const PixelRect& r : rects) {
        PixelRect overlap = r.intersection(cut);
        if (overlap.isEmpty()) {
            // A rectangle the cut misses is kept as it is, even an empty one.
            left.push_back(r);
            continue;
        }
        // The strips above and below take the full width and the side strips only the overlap's
        // height, so no pixel appears twice. Cutting (3,3,6,6) from (0,0,10,10) leaves areas 30,
        // 40, 9 and 12: 91, which is 100 less 9.
        for (PixelRect side : {PixelRect{r.x0, r.y0, r.x1, overlap.y0}, PixelRect{r.x0, overlap.y1, r.x1, r.y1},
                               PixelRect{r.x0, overlap.y0, overlap.x0, overlap.y1}, PixelRect{overlap.x1, overlap.y0, r.x1, overlap.y1}}) {
            if (!side.isEmpty()) left.push_back(side);
        }
    }
    return left;
}

std::vector<PixelRect> PixelRegion::wholePixelsInside(const Path& outline) {
    constexpr double kMargin = 1;
    const Rect box = outline.boundingRect();
    // Written negated so that a NaN size also returns nothing.
    if (!(box.width() > 4 * kMargin) || !(box.height() > 4 * kMargin)) return {};
    auto inset = [&](double dx, double dy) {
        return PixelRect{static_cast<int>(std::ceil(box.minX() + dx)), static_cast<int>(std::ceil(box.minY() + dy)),
                         static_cast<int>(std::floor(box.maxX() - dx)), static_cast<int>(std::floor(box.maxY() - dy))};
    };
    // The outline as a polygon through points of it: inside the outline, as it is convex.
    std::vector<Point> polygon;
    Point at;
    for (const auto& e : outline.elements()) {
        if (e.kind == Path::ElementKind::cubicCurve || e.kind == Path::ElementKind::quadCurve) {
            const bool cubic = e.kind == Path::ElementKind::cubicCurve;
            const Point c1 = e.points[0], c2 = cubic ? e.points[1] : e.points[0], end = cubic ? e.points[2] : e.points[1];
            // Starts at k = 1 because the curve's start is already in the polygon; k = 8 lands on
            // its end.
            for (int k = 1; k <= 8; ++k) {
                const double t = k / 8.0, u = 1 - t;
                const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
                polygon.push_back(cubic ? Point{w0 * at.x + w1 * c1.x + w2 * c2.x + w3 * end.x, w0 * at.y + w1 * c1.y + w2 * c2.y + w3 * end.y}
                                        : Point{u * u * at.x + 2 * u * t * c1.x + t * t * end.x, u * u * at.y + 2 * u * t * c1.y + t * t * end.y});
            }
            at = end;
        } else if (e.kind != Path::ElementKind::close) {
            at = e.points[0];
            polygon.push_back(at);
        }
    }
    // Twice the signed area. Only its sign matters below, letting the outline run in either
    // direction.
    double turn = 0;
    for (std::size_t k = 0; k < polygon.size(); ++k) {
        const Point a = polygon[k], b = polygon[(k + 1) % polygon.size()];
        turn += a.x * b.y - a.y * b.x;
    }
    auto holds = [&](Point p) {
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            const Point a = polygon[k], b = polygon[(k + 1) % polygon.size()];
            // A repeated point, as when a path returns to its start before closing, would give a
            // zero product and reject everything.
            if (a == b) continue;
            // The product is positive only strictly on the inner side of the edge, so points on
            // the edge fail.
            if (((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) * turn <= 0) return false;
        }
        return polygon.size() >= 3;
    };
    auto inside = [&](const PixelRect& r) {
        if (r.isEmpty()) return false;
        // Inside a convex outline a rectangle lies whole when its corners do.
        for (Point p : {Point{r.x0 - kMargin, r.y0 - kMargin}, Point{r.x1 + kMargin, r.y0 - kMargin}, Point{r.x0 - kMargin, r.y1 + kMargin},
                        Point{r.x1 + kMargin, r.y1 + kMargin}}) {
            if (!holds(p)) return false;
        }
        return true;
    };
    // The largest rectangle of the family (insets grow with t in [0, 1]) that lies inside, by halving.
    auto largest = [&](auto rectAt) -> std::optional<PixelRect> {
        // At t = 1 only a sliver about the middle is left: a box from 0 to 20 gives 9 to 11. From
        // here on `within` always holds a t that passed, so the result has been tested.
        if (!inside(rectAt(1.0))) return std::nullopt;
        double outside = 0, within = 1;
        for (int k = 0; k < 12; ++k) {
            double t = (outside + within) / 2;
            (inside(rectAt(t)) ? within : outside) = t;
        }
        return rectAt(within);
    };
    const double halfWidth = box.width() / 2 - kMargin, halfHeight = box.height() / 2 - kMargin;
    std::vector<PixelRect> out;
    // A wide band, a tall band and a block shrinking both ways; they usually overlap.
    for (auto found : {largest([&](double t) { return inset(2 * kMargin, 2 * kMargin + t * (halfHeight - 2 * kMargin)); }),
                       largest([&](double t) { return inset(2 * kMargin + t * (halfWidth - 2 * kMargin), 2 * kMargin); }),
                       largest([&](double t) { return inset(2 * kMargin + t * (halfWidth - 2 * kMargin), 2 * kMargin + t * (halfHeight - 2 * kMargin)); })}) {
        if (found && !found->isEmpty()) out.push_back(*found);
    }
    std::sort(out.begin(), out.end(), [](const PixelRect& a, const PixelRect& b) { return a.area() > b.area(); });
    return out;
}

// The result covers all the input pixels and perhaps a few more, since a joined box can take in
// corners neither rectangle had. An empty result can also mean that more than `most` pieces were
// needed.
std::vector<PixelRect> PixelRegion::apart(std::vector<PixelRect> rects, std::size_t most) {
    // Overlapping rectangles whose joint box is no larger than the two are one: a ring round a dot.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t a = 0; a < rects.size() && !joined; ++a) {
            for (std::size_t b = a + 1; b < rects.size() && !joined; ++b) {
                PixelRect both = rects[a].unionWith(rects[b]);
                if (rects[a].intersects(rects[b]) && both.area() <= rects[a].area() + rects[b].area()) {
                    // The scan restarts after each join, as the grown box may now meet rectangles
                    // already passed over. Each join removes one entry, so the loop ends.
                    rects[a] = both;
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(b));
                    joined = true;
                }
            }
        }
    }
    // The largest first: the smaller ones are cut round it, not it round them.
    std::stable_sort(rects.begin(), rects.end(), [](const PixelRect& a, const PixelRect& b) { return a.area() > b.area(); });
    std::vector<PixelRect> out;
    for (const PixelRect& rect : rects) {
        std::vector<PixelRect> rest{rect};
        // Everything in `out` is already disjoint, so what survives all the cuts can be added
        // without overlap.
        for (const PixelRect& taken : out) rest = without(rest, taken);
        out.insert(out.end(), rest.begin(), rest.end());
        if (out.size() > most) return {};
    }
    return out;
}

}  // namespace platform
