#include "platform/ui/DamageRegion.hpp"

#include <algorithm>

#include "platform/graphics/Canvas.hpp"

namespace platform {

namespace {
// Beyond this many rectangles the region becomes their bounding box: clipping to many small boxes
// costs more than it saves.
constexpr std::size_t kMaxRects = 6;
}  // namespace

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
        for (const auto& r : rects_) path.addRect(Rect(r.x0 / s, r.y0 / s, r.width() / s, r.height() / s));
        canvas.clip(path);
    }
}

}  // namespace platform
