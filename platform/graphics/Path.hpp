#pragma once

#include <optional>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Angle.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/StrokeStyle.hpp"

namespace platform {

enum class FillRule { nonZero, evenOdd };

// How rounded-rectangle corners are shaped: circular quarter arcs, or the smoother "continuous" curve
// that starts about 1.53 × radius from the corner.
enum class CornerStyle { circular, continuous };

// Corners of a rectangle in screen space (top = smaller y).
enum class RectCorner : unsigned { topLeft = 1, topRight = 2, bottomLeft = 4, bottomRight = 8, allCorners = 15 };
constexpr RectCorner operator|(RectCorner a, RectCorner b) {
    return static_cast<RectCorner>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool containsCorner(RectCorner set, RectCorner corner) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(corner)) != 0;
}

// A value type holding subpaths of lines and curves. Arcs and ellipses are stored as cubic curves.
class OVRIX_API Path {
public:
    enum class ElementKind { move, line, quadCurve, cubicCurve, close };
    struct Element {
        ElementKind kind;
        Point points[3];  // move/line: [0]; quad: control [0], end [1]; cubic: controls [0], [1], end [2]
        Point endPoint() const;
        bool operator==(const Element&) const = default;
    };

    Path() = default;
    static Path rect(const Rect& rect);
    static Path ellipse(const Rect& rect);
    static Path roundedRect(const Rect& rect, double radius, CornerStyle style = CornerStyle::circular,
                            RectCorner corners = RectCorner::allCorners);

    void moveTo(Point p);
    // Starts a subpath at `p` when there is no current point.
    void addLineTo(Point p);
    void addQuadCurveTo(Point end, Point control);
    void addCurveTo(Point end, Point control1, Point control2);
    // An arc of the circle around `center`; angles grow from +x towards +y. With `clockwise` false the
    // angle increases from start to end (a turn of more than 360° draws the full circle). A line joins
    // the current point to the arc's start, or the arc starts a subpath when there is none.
    void addArc(Point center, double radius, Angle startAngle, Angle endAngle, bool clockwise);
    void closeSubpath();
    void addLines(const std::vector<Point>& points);
    void addRect(const Rect& rect);
    void addEllipse(const Rect& rect);
    // Rounds the chosen corners with `cornerSize` radii, clamped to half the rectangle's side (equal
    // radii to half the shorter side, so an oversized radius gives a capsule); negative or NaN radii
    // count as 0.
    void addRoundedRect(const Rect& rect, Size cornerSize, CornerStyle style = CornerStyle::circular,
                        RectCorner corners = RectCorner::allCorners);
    void addPath(const Path& other, const AffineTransform& transform = AffineTransform::identity());

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    std::optional<Point> currentPoint() const { return current_; }
    // False when any coordinate is NaN or infinite.
    bool isFinite() const;
    // Tight bounds of the drawn outline (curves included); zero for an empty path.
    Rect boundingRect() const;
    // Total arc length of every subpath, closing segments included.
    double length() const;
    bool contains(Point p, FillRule rule = FillRule::nonZero) const;
    // True when `p` lies on the outline a stroke of the path with `style` paints (width, caps, joins
    // and dashes included).
    bool strokeContains(Point p, const StrokeStyle& style) const;

    Path transformed(const AffineTransform& transform) const;
    // The part between two fractions of the total arc length, as open subpaths; from ≥ to gives an
    // empty path and the whole range gives the path itself.
    Path trimmedPath(double from, double to) const;

    bool operator==(const Path&) const = default;

private:
    void ensureStarted();
    void addCorner(Point corner, Point along, Point turn, double radiusAlong, double radiusTurn, CornerStyle style);
    std::vector<Element> elements_;
    std::optional<Point> current_;
    std::optional<Point> subpathStart_;
};

}  // namespace platform
