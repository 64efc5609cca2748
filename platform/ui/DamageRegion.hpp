#pragma once
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/graphics/PixelRect.hpp"

namespace platform {

class Canvas;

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
