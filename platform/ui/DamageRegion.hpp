#pragma once
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/Path.hpp"

namespace platform {

class Canvas;

// A rectangle of whole pixels, from (x0, y0) up to but not including (x1, y1).
struct OVRIX_API PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    // The pixels a rectangle in pixel space touches.
    static PixelRect covering(const Rect& pixels);
    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return isEmpty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    bool contains(const PixelRect& o) const { return o.isEmpty() || (x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1); }
    bool intersects(const PixelRect& o) const { return !intersection(o).isEmpty(); }
    PixelRect intersection(const PixelRect& o) const;
    PixelRect unionWith(const PixelRect& o) const;
    bool operator==(const PixelRect&) const = default;
};

// The pixels of a frame that must be drawn again: a few rectangles inside the frame's bounds.
class OVRIX_API DamageRegion {
public:
    DamageRegion() = default;
    DamageRegion(int pixelWidth, int pixelHeight) : bounds_{0, 0, pixelWidth, pixelHeight} {}

    const PixelRect& bounds() const { return bounds_; }
    const std::vector<PixelRect>& rects() const { return rects_; }
    bool isEmpty() const { return rects_.empty(); }
    bool coversAll() const { return rects_.size() == 1 && rects_.front() == bounds_; }
    bool intersects(const PixelRect& r) const;
    bool contains(const PixelRect& r) const;
    long long area() const;

    // Adds the part of `r` inside the bounds. Overlapping rectangles merge; past a few, all merge.
    void add(const PixelRect& r);
    void addAll() { add(bounds_); }

    // Limits drawing to the region (no clip when it covers everything) and makes it transparent.
    // The canvas's transform must be its initial one (points at the canvas's scale); save and
    // restore around the call's effect.
    void clipAndClear(Canvas& canvas) const;
    // Only the clip (for a frame that paints every pixel anyway).
    void clip(Canvas& canvas) const;

private:
    PixelRect bounds_;
    std::vector<PixelRect> rects_;
};

}  // namespace platform
