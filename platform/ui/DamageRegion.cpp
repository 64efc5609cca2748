#include "platform/ui/DamageRegion.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/graphics/Canvas.hpp"

namespace platform {

namespace {
// Beyond this many rectangles the region becomes their bounding box: clipping to many small boxes
// costs more than it saves.
constexpr std::size_t kMaxRects = 6;

int clampToInt(double v) {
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
    return r.isEmpty() ? PixelRect{} : r;
}

PixelRect PixelRect::unionWith(const PixelRect& o) const {
    if (isEmpty()) return o;
    if (o.isEmpty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

bool DamageRegion::intersects(const PixelRect& r) const {
    return std::any_of(rects_.begin(), rects_.end(), [&](const PixelRect& d) { return d.intersects(r); });
}

bool DamageRegion::contains(const PixelRect& r) const {
    PixelRect inside = r.intersection(bounds_);
    return inside.isEmpty() ||
           std::any_of(rects_.begin(), rects_.end(), [&](const PixelRect& d) { return d.contains(inside); });
}

long long DamageRegion::area() const {
    long long total = 0;
    for (const auto& r : rects_) total += r.area();
    return total;
}

void DamageRegion::add(const PixelRect& added) {
    PixelRect r = added.intersection(bounds_);
    if (r.isEmpty() || contains(r)) return;
    // Merge with everything it overlaps until nothing overlaps (a merge can reach further rects).
    bool merged = true;
    while (merged) {
        merged = false;
        for (auto it = rects_.begin(); it != rects_.end(); ++it) {
            if (it->intersects(r) || r.contains(*it)) {
                r = r.unionWith(*it);
                rects_.erase(it);
                merged = true;
                break;
            }
        }
    }
    rects_.push_back(r);
    if (rects_.size() > kMaxRects) {
        PixelRect all;
        for (const auto& d : rects_) all = all.unionWith(d);
        rects_.assign(1, all);
    }
}

void DamageRegion::clipAndClear(Canvas& canvas) const {
    clip(canvas);
    canvas.save();
    canvas.setBlendMode(BlendMode::copy);
    canvas.fill(Path::rect(Rect(Point{}, canvas.size())), Color::clear());
    canvas.restore();
}

void DamageRegion::clip(Canvas& canvas) const {
    if (!coversAll()) {
        // Whole pixels: the clip has no antialiased edge, so what is drawn inside matches a full frame.
        const double s = canvas.scale();
        Path path;
        for (const auto& r : rects_) path.addRect(Rect(r.x0 / s, r.y0 / s, (r.x1 - r.x0) / s, (r.y1 - r.y0) / s));
        canvas.clip(path);
    }
}

}  // namespace platform
