/*
 * Maps points, sizes and rectangles through affine transforms, insets and joins rectangles, and
 * scales normalized points to pixels. Rectangles are transformed through their corner points.
 */
#include "platform/graphics/Geometry.hpp"

#include "platform/graphics/AffineTransform.hpp"

namespace platform {

Point Point::applying(const AffineTransform& t) const {
    return {t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty};
}

// The translation is left out, since a size has no position. A flip can make the result negative.
Size Size::applying(const AffineTransform& t) const {
    return {t.a * width + t.c * height, t.b * width + t.d * height};
}

// The result is not clamped: a width of 10 inset by 6 becomes -2. Negative amounts grow the
// rectangle.
Rect Rect::insetBy(double dx, double dy) const {
    Rect r = standardized();
    return {r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy};
}

Rect Rect::inset(const EdgeInsets& e) const {
    Rect r = standardized();
    return {r.origin.x + e.leading, r.origin.y + e.top, r.size.width - e.leading - e.trailing,
            r.size.height - e.top - e.bottom};
}

Rect Rect::unionWith(const Rect& o) const {
    double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
    double x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// Gives the upright box around the four moved corners; all four are needed, since a rotation can
// make any of them the outermost.
Rect Rect::applying(const AffineTransform& t) const {
    Point corners[4] = {Point{minX(), minY()}.applying(t), Point{maxX(), minY()}.applying(t),
                        Point{minX(), maxY()}.applying(t), Point{maxX(), maxY()}.applying(t)};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Point imagePointForNormalizedPoint(Point normalized, std::size_t pixelWidth, std::size_t pixelHeight) {
    return {normalized.x * static_cast<double>(pixelWidth), normalized.y * static_cast<double>(pixelHeight)};
}

// Flips y, as the normalized origin is at the bottom: 0.25 in a height of 400 gives 300.
Point topLeftPixelForNormalizedPoint(Point normalized, std::size_t pixelWidth, std::size_t pixelHeight) {
    return {normalized.x * static_cast<double>(pixelWidth),
            (1.0 - normalized.y) * static_cast<double>(pixelHeight)};
}

}  // namespace platform
