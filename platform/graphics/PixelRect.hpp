#pragma once

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Geometry.hpp"

namespace platform {

// A rectangle of whole pixels, from (x0, y0) up to but not including (x1, y1).
struct OVRIX_API PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    // The pixels a rectangle in pixel space touches.
    static PixelRect covering(const Rect& pixels);
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return isEmpty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    bool contains(const PixelRect& o) const { return o.isEmpty() || (x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1); }
    bool intersects(const PixelRect& o) const { return !intersection(o).isEmpty(); }
    PixelRect intersection(const PixelRect& o) const;
    PixelRect unionWith(const PixelRect& o) const;
    bool operator==(const PixelRect&) const = default;
};

}  // namespace platform
