/*
 * Rounds real-valued rectangles outwards to whole pixels, then intersects and unites the results
 * as half-open integer rectangles.
 */
#include "platform/graphics/PixelRect.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {

namespace {
int clampToInt(double v) {
    // The negated test sends NaN here too. With both limits halved, a width between the two
    // extremes is exactly INT_MAX, so the subtraction cannot overflow.
    if (!(v > INT_MIN / 2)) return INT_MIN / 2;
    if (!(v < INT_MAX / 2)) return INT_MAX / 2;
    return static_cast<int>(v);
}
}  // namespace

PixelRect PixelRect::covering(const Rect& r) {
    if (!r.isFinite()) return {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    return {clampToInt(std::floor(r.minX())), clampToInt(std::floor(r.minY())), clampToInt(std::ceil(r.maxX())),
            clampToInt(std::ceil(r.maxY()))};
}

PixelRect PixelRect::intersection(const PixelRect& o) const {
    PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    // Disjoint inputs leave x1 below x0, so every empty result becomes the zero rectangle.
    return r.isEmpty() ? PixelRect{} : r;
}

PixelRect PixelRect::unionWith(const PixelRect& o) const {
    if (isEmpty()) return o;
    if (o.isEmpty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

}  // namespace platform
