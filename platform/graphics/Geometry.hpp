#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/foundation/Export.hpp"

namespace platform {

class AffineTransform;

// Geometry in points, as 64-bit floats. Screen space has its origin at the top-left with y down,
// except where a function says otherwise.
struct OVRIX_API Point {
    double x = 0;
    double y = 0;

    static constexpr Point zero() { return {}; }
    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator*(double f) const { return {x * f, y * f}; }
    constexpr bool operator==(const Point&) const = default;
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y); }
    Point applying(const AffineTransform& t) const;
};

struct OVRIX_API Size {
    double width = 0;
    double height = 0;

    static constexpr Size zero() { return {}; }
    constexpr Size operator*(double f) const { return {width * f, height * f}; }
    constexpr bool operator==(const Size&) const = default;
    bool isFinite() const { return std::isfinite(width) && std::isfinite(height); }
    Size applying(const AffineTransform& t) const;
};

// Distances inward from each edge; leading is the left edge and trailing the right one.
struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    static constexpr EdgeInsets all(double v) { return {v, v, v, v}; }
    constexpr bool operator==(const EdgeInsets&) const = default;
};

// A point in a rectangle's unit square: (0, 0) is the top-leading corner, (1, 1) the bottom-trailing one.
struct UnitPoint {
    double x = 0;
    double y = 0;

    static constexpr UnitPoint zero() { return {0, 0}; }
    static constexpr UnitPoint center() { return {0.5, 0.5}; }
    static constexpr UnitPoint leading() { return {0, 0.5}; }
    static constexpr UnitPoint trailing() { return {1, 0.5}; }
    static constexpr UnitPoint top() { return {0.5, 0}; }
    static constexpr UnitPoint bottom() { return {0.5, 1}; }
    static constexpr UnitPoint topLeading() { return {0, 0}; }
    static constexpr UnitPoint topTrailing() { return {1, 0}; }
    static constexpr UnitPoint bottomLeading() { return {0, 1}; }
    static constexpr UnitPoint bottomTrailing() { return {1, 1}; }
    constexpr bool operator==(const UnitPoint&) const = default;
};

struct OVRIX_API Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
    static constexpr Rect zero() { return {}; }

    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return !(size.width != 0 && size.height != 0); }
    bool isFinite() const { return origin.isFinite() && size.isFinite(); }

    // Same area with a non-negative size.
    Rect standardized() const { return {minX(), minY(), width(), height()}; }
    // The point at a unit position, e.g. UnitPoint::bottom() → middle of the bottom edge.
    Point point(UnitPoint unit) const { return {minX() + unit.x * width(), minY() + unit.y * height()}; }
    Rect insetBy(double dx, double dy) const;
    Rect inset(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    Rect unionWith(const Rect& other) const;
    // The smallest rectangle holding this one after the transform.
    Rect applying(const AffineTransform& t) const;
    constexpr bool operator==(const Rect&) const = default;
};

// Vision results are normalized to [0, 1] with the origin at the bottom-left and y up. These two
// functions are the only place that turns them into pixels.
// Pixel point in the same bottom-left, y-up space: (x·width, y·height).
OVRIX_API Point imagePointForNormalizedPoint(Point normalized, std::size_t pixelWidth, std::size_t pixelHeight);
// Pixel point in the usual top-left, y-down image space: (x·width, (1 − y)·height).
OVRIX_API Point topLeftPixelForNormalizedPoint(Point normalized, std::size_t pixelWidth, std::size_t pixelHeight);

}  // namespace platform
