/*
 * Builds outlines as a list of moves, lines, curves and closes, and measures, trims and hit-tests
 * them. The adding methods append elements while keeping the current point and the start of the
 * subpath, and the larger shapes are composed from those primitives. For length, trimming, bounds
 * and fill tests, segmentsOf turns the elements into lines and cubics with arc lengths, and
 * flatten turns those into polylines. Stroke tests are handed to Cairo instead.
 */
#include "platform/graphics/Path.hpp"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/graphics/CairoPath.hpp"

namespace platform {

namespace {

constexpr double kPi = std::numbers::pi;
// Control-point distance of a cubic approximating a quarter circle of radius 1.
constexpr double kQuarterArc = 0.5522847498307936;
// Chords per curve, for both arc lengths and polylines. More of them follow a curve more closely,
// but every measuring call works them out anew, since nothing is cached.
constexpr int kCurveSamples = 32;

struct Cubic {
    Point p0, p1, p2, p3;
    // The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    Point at(double t) const {
        double u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
    }
    // The part between parameters t0 and t1.
    Cubic between(double t0, double t1) const {
        Cubic c = *this;
        if (t1 < 1) c = c.splitBefore(t1);
        // After the first cut the parameter runs over the shortened curve, so t0 has to be
        // rescaled. For 0.25 to 0.5 the first half is kept, then cut at 0.25 / 0.5 = 0.5. A t1 of
        // 0 would divide by zero, hence the guard.
        if (t0 > 0) c = c.splitAfter(t1 > 0 ? t0 / t1 : 0);
        return c;
    }
    // De Casteljau's construction: repeated interpolation gives the point at t and, on the way,
    // the control points of the part before it. splitAfter keeps the other half of the same
    // construction.
    Cubic splitBefore(double t) const {
        Point a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
        Point d = lerp(a, b, t), e = lerp(b, c, t);
        return {p0, a, d, lerp(d, e, t)};
    }
    Cubic splitAfter(double t) const {
        Point a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
        Point d = lerp(a, b, t), e = lerp(b, c, t);
        return {lerp(d, e, t), e, c, p3};
    }
    static Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
};

double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Raises the degree without changing the shape, so later code handles a single kind of curve.
// (0,0), control (3,3), end (6,0) gives the controls (2,2) and (4,2).
Cubic quadToCubic(Point p0, Point control, Point end) {
    return {p0, Cubic::lerp(p0, control, 2.0 / 3.0), Cubic::lerp(end, control, 2.0 / 3.0), end};
}

// One drawable segment of the path, with the arc length of its sampled curve.
struct Segment {
    bool startsSubpath;
    bool isCurve;
    Cubic curve;  // lines use p0 and p3
    std::array<double, kCurveSamples + 1> cumulative{};  // curves only
    double length = 0;
};

// Walks the elements with a current point and a subpath start, as a drawing would. Moves yield no
// segment themselves; they only mark the next segment as starting a subpath.
std::vector<Segment> segmentsOf(const std::vector<Path::Element>& elements) {
    std::vector<Segment> out;
    Point current{}, start{};
    bool fresh = true;
    auto addLine = [&](Point to) {
        Segment s{fresh, false, {current, current, to, to}, {}, distance(current, to)};
        out.push_back(s);
        fresh = false;
        current = to;
    };
    auto addCubic = [&](const Cubic& c) {
        Segment s{fresh, true, c, {}, 0};
        Point prev = c.p0;
        for (int i = 1; i <= kCurveSamples; ++i) {
            Point p = c.at(static_cast<double>(i) / kCurveSamples);
            // cumulative[0] stays 0 and entry i holds the chord lengths up to parameter i / 32, so
            // the array never decreases and parameterAt can search it.
            s.cumulative[i] = s.cumulative[i - 1] + distance(prev, p);
            prev = p;
        }
        s.length = s.cumulative[kCurveSamples];
        out.push_back(s);
        fresh = false;
        current = c.p3;
    };
    for (const auto& e : elements) {
        switch (e.kind) {
            case Path::ElementKind::move:
                current = start = e.points[0];
                fresh = true;
                break;
            case Path::ElementKind::line: addLine(e.points[0]); break;
            case Path::ElementKind::quadCurve: addCubic(quadToCubic(current, e.points[0], e.points[1])); break;
            case Path::ElementKind::cubicCurve: addCubic({current, e.points[0], e.points[1], e.points[2]}); break;
            case Path::ElementKind::close:
                // The closing edge becomes an ordinary line so that it counts in lengths and
                // trims. When the outline is already back at its start, no zero-length line is
                // added.
                if (!(current == start)) addLine(start);
                current = start;
                // Drawing that follows a close without a move begins a new subpath at the old
                // start point.
                fresh = true;
                break;
        }
    }
    return out;
}

// Curve parameter at an arc length along a sampled curve.
double parameterAt(const Segment& s, double len) {
    if (len <= 0) return 0;
    if (len >= s.length) return 1;
    // Finds the first sample at or beyond len and interpolates in the chord before it. With len
    // halfway between samples 8 and 9, i is 9, f is 0.5 and the result is 8.5 / 32 = 0.265625. For
    // finite lengths the early returns keep i at 1 or more, so i - 1 is a valid index.
    auto it = std::lower_bound(s.cumulative.begin(), s.cumulative.end(), len);
    auto i = static_cast<int>(it - s.cumulative.begin());
    double a = s.cumulative[i - 1], b = s.cumulative[i];
    // Repeated points give a chord of no length; the test avoids dividing by zero.
    double f = b > a ? (len - a) / (b - a) : 0;
    return (i - 1 + f) / kCurveSamples;
}

// Polyline of each subpath (closed for filling).
std::vector<std::vector<Point>> flatten(const std::vector<Path::Element>& elements) {
    std::vector<std::vector<Point>> polys;
    for (const Segment& s : segmentsOf(elements)) {
        // Each polyline opens with its first segment's start, and after that only end points are
        // added, so joints are not doubled. The closing edge of an open subpath is not stored:
        // contains supplies it by wrapping round.
        if (s.startsSubpath || polys.empty()) polys.push_back({s.curve.p0});
        if (s.isCurve) {
            for (int i = 1; i <= kCurveSamples; ++i) polys.back().push_back(s.curve.at(static_cast<double>(i) / kCurveSamples));
        } else {
            polys.back().push_back(s.curve.p3);
        }
    }
    return polys;
}

}  // namespace

// The end point is stored after the control points, so its slot depends on the kind.
Point Path::Element::endPoint() const {
    switch (kind) {
        case ElementKind::quadCurve: return points[1];
        case ElementKind::cubicCurve: return points[2];
        default: return points[0];
    }
}

Path Path::rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

Path Path::ellipse(const Rect& r) {
    Path p;
    p.addEllipse(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double radius, CornerStyle style, RectCorner corners) {
    Path p;
    p.addRoundedRect(r, {radius, radius}, style, corners);
    return p;
}

void Path::moveTo(Point p) {
    elements_.push_back({ElementKind::move, {p, {}, {}}});
    current_ = subpathStart_ = p;
}

// A curve added to an empty path starts at the origin, whereas addLineTo turns its point into a
// move.
void Path::ensureStarted() {
    if (!current_) moveTo(Point::zero());
}

void Path::addLineTo(Point p) {
    if (!current_) {
        moveTo(p);
        return;
    }
    elements_.push_back({ElementKind::line, {p, {}, {}}});
    current_ = p;
}

void Path::addQuadCurveTo(Point end, Point control) {
    ensureStarted();
    elements_.push_back({ElementKind::quadCurve, {control, end, {}}});
    current_ = end;
}

void Path::addCurveTo(Point end, Point control1, Point control2) {
    ensureStarted();
    elements_.push_back({ElementKind::cubicCurve, {control1, control2, end}});
    current_ = end;
}

// Angles grow when clockwise is false and fall when it is true. An existing current point is
// joined to the arc's start by a line.
void Path::addArc(Point center, double radius, Angle startAngle, Angle endAngle, bool clockwise) {
    double a0 = startAngle.radians();
    double sweep = clockwise ? a0 - endAngle.radians() : endAngle.radians() - a0;
    // Brings a sweep that runs the wrong way round to the equivalent turn in the asked direction:
    // from 0° to −90° with clockwise false gives −90°, which becomes 270°. Sweeps beyond a full
    // turn are then cut to one.
    if (sweep < 0) sweep = std::fmod(sweep, 2 * kPi) + 2 * kPi;
    if (sweep > 2 * kPi) sweep = 2 * kPi;
    if (clockwise) sweep = -sweep;
    Point start{center.x + radius * std::cos(a0), center.y + radius * std::sin(a0)};
    if (current_) {
        addLineTo(start);
    } else {
        moveTo(start);
    }
    // A cubic follows a circle closely only over short spans, so each covers at most a quarter
    // turn: 270° takes 3. The small subtraction stops rounding noise just above a whole number
    // from adding another piece, and a sweep of 0 still gets one.
    int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
    if (!std::isfinite(sweep)) pieces = 1;
    double step = sweep / pieces;
    // Tangent length for a span of this angle, per unit of radius. For a quarter turn it is 4/3 ×
    // tan(22.5°) ≈ 0.5523, the same as kQuarterArc. A negative step makes it negative, which turns
    // the control points the right way for falling angles.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = a0;
    for (int i = 0; i < pieces; ++i) {
        double b = a + step;
        Point p0{center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
        Point p3{center.x + radius * std::cos(b), center.y + radius * std::sin(b)};
        Point c1{p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a)};
        Point c2{p3.x + k * radius * std::sin(b), p3.y - k * radius * std::cos(b)};
        addCurveTo(p3, c1, c2);
        a = b;
    }
}

// Without a current point there is nothing to close and no element is added. Otherwise the current
// point returns to the subpath's start, where following lines continue.
void Path::closeSubpath() {
    if (!current_) return;
    elements_.push_back({ElementKind::close, {}});
    current_ = subpathStart_;
}

void Path::addLines(const std::vector<Point>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0) {
            moveTo(points[i]);
        } else {
            addLineTo(points[i]);
        }
    }
}

void Path::addRect(const Rect& rect) {
    // Standardizing first gives a rectangle with negative sides the same corner order as any
    // other.
    Rect r = rect.standardized();
    moveTo({r.minX(), r.minY()});
    addLineTo({r.maxX(), r.minY()});
    addLineTo({r.maxX(), r.maxY()});
    addLineTo({r.minX(), r.maxY()});
    closeSubpath();
}

void Path::addEllipse(const Rect& rect) {
    Rect r = rect.standardized();
    double rx = r.width() / 2, ry = r.height() / 2, cx = r.midX(), cy = r.midY();
    double kx = rx * kQuarterArc, ky = ry * kQuarterArc;
    // Starts at the right-most point and turns towards +y, as the platform's ellipses do.
    moveTo({cx + rx, cy});
    addCurveTo({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    addCurveTo({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    addCurveTo({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    addCurveTo({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    closeSubpath();
}

// The outline reaches `corner` along direction `along` and leaves it along `turn`; radiusAlong is
// measured on the incoming edge and radiusTurn on the outgoing one. Assumes the current point is the
// start of this corner's curve.
void Path::addCorner(Point c, Point u, Point v, double ru, double rv, CornerStyle style) {
    // Coordinates local to the corner: x steps back along the incoming edge, y forward along the
    // outgoing one. With the corner at (100,0), u = (1,0) and v = (0,1), at(10,0) is (90,0) and
    // at(0,10) is (100,10). One set of formulas thus serves all four corners.
    auto at = [&](double x, double y) { return Point{c.x - u.x * x + v.x * y, c.y - u.y * x + v.y * y}; };
    if (ru <= 0 || rv <= 0) {
        addLineTo(c);
        return;
    }
    if (style == CornerStyle::continuous) {
        // One radius is enough, because addRoundedRect keeps the continuous style only when both
        // are equal. The first curve has to begin 1.52866483 × r before the corner, where the
        // caller's line ends; the last one finishes as far beyond it.
        double r = ru;
        addCurveTo(at(0.63149399 * r, 0.07491100 * r), at(1.08849323 * r, 0), at(0.86840689 * r, 0));
        addCurveTo(at(0.07491176 * r, 0.63149399 * r), at(0.37282392 * r, 0.16905899 * r),
                   at(0.16906013 * r, 0.37282401 * r));
        addCurveTo(at(0, 1.52866483 * r), at(0, 0.86840701 * r), at(0, 1.08849299 * r));
        return;
    }
    addCurveTo(at(0, rv), at(ru * (1 - kQuarterArc), 0), at(0, rv * (1 - kQuarterArc)));
}

void Path::addRoundedRect(const Rect& rect, Size cornerSize, CornerStyle style, RectCorner corners) {
    Rect r = rect.standardized();
    // NaN and negative radii become 0, which leaves a square corner.
    auto sane = [](double v) { return std::isnan(v) || v < 0 ? 0.0 : v; };
    double rx = std::min(sane(cornerSize.width), r.width() / 2);
    double ry = std::min(sane(cornerSize.height), r.height() / 2);
    // Equal radii stay equal: an oversized radius makes a capsule, not elliptical ends.
    if (sane(cornerSize.width) == sane(cornerSize.height)) rx = ry = std::min(rx, ry);
    // The continuous curve needs 1.53 × radius of each side; when that does not fit, or the radii
    // differ, the corner is circular.
    constexpr double kContinuousExtent = 1.52866483;
    // With a radius of 20 on 200 × 100 the curve needs 30.6 of the 50 available and stays
    // continuous; a radius of 40 would need 61.1 and falls back to circular.
    if (style == CornerStyle::continuous &&
        (rx != ry || rx * kContinuousExtent > std::min(r.width(), r.height()) / 2)) {
        style = CornerStyle::circular;
    }
    // How far from a corner its curve begins. The straight edges must stop exactly there, since
    // addCorner starts from the current point.
    double ex = style == CornerStyle::continuous ? rx * kContinuousExtent : rx;
    double ey = style == CornerStyle::continuous ? ry * kContinuousExtent : ry;
    auto has = [&](RectCorner c) { return containsCorner(corners, c) && rx > 0 && ry > 0; };
    bool tl = has(RectCorner::topLeft), tr = has(RectCorner::topRight);
    bool bl = has(RectCorner::bottomLeft), br = has(RectCorner::bottomRight);

    // Goes round from the top edge through the right, bottom and left. A corner that is not
    // rounded has no offset, so its two edges meet at the corner itself and addCorner is skipped.
    moveTo({r.minX() + (tl ? ex : 0), r.minY()});
    addLineTo({r.maxX() - (tr ? ex : 0), r.minY()});
    if (tr) addCorner({r.maxX(), r.minY()}, {1, 0}, {0, 1}, rx, ry, style);
    addLineTo({r.maxX(), r.maxY() - (br ? ey : 0)});
    // Here the incoming edge is vertical, so the vertical radius goes first; the top left corner
    // swaps them for the same reason.
    if (br) addCorner({r.maxX(), r.maxY()}, {0, 1}, {-1, 0}, ry, rx, style);
    addLineTo({r.minX() + (bl ? ex : 0), r.maxY()});
    if (bl) addCorner({r.minX(), r.maxY()}, {-1, 0}, {0, -1}, rx, ry, style);
    addLineTo({r.minX(), r.minY() + (tl ? ey : 0)});
    if (tl) addCorner({r.minX(), r.minY()}, {0, -1}, {1, 0}, ry, rx, style);
    closeSubpath();
}

// Replays the other path through the adding methods so that the current point and subpath start
// stay right. Elements store controls before the end point, while the methods take the end first,
// hence the changed order.
void Path::addPath(const Path& other, const AffineTransform& t) {
    for (const auto& e : other.elements_) {
        switch (e.kind) {
            case ElementKind::move: moveTo(e.points[0].applying(t)); break;
            case ElementKind::line: addLineTo(e.points[0].applying(t)); break;
            case ElementKind::quadCurve: addQuadCurveTo(e.points[1].applying(t), e.points[0].applying(t)); break;
            case ElementKind::cubicCurve:
                addCurveTo(e.points[2].applying(t), e.points[0].applying(t), e.points[1].applying(t));
                break;
            case ElementKind::close: closeSubpath(); break;
        }
    }
}

bool Path::isFinite() const {
    for (const auto& e : elements_) {
        for (const Point& p : e.points) {
            if (!p.isFinite()) return false;
        }
    }
    return true;
}

// Bounds the sampled polylines, not the control points, which may lie well outside the curve.
// Moves that draw nothing count only when the path has no segments, and an empty path gives a zero
// rectangle at the origin.
Rect Path::boundingRect() const {
    auto polys = flatten(elements_);
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto take = [&](Point p) {
        if (!any) {
            x0 = x1 = p.x, y0 = y1 = p.y, any = true;
            return;
        }
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    };
    for (const auto& poly : polys) {
        for (Point p : poly) take(p);
    }
    // A lone move still marks a point.
    if (!any) {
        for (const auto& e : elements_) {
            if (e.kind == ElementKind::move) take(e.points[0]);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

double Path::length() const {
    double total = 0;
    for (const Segment& s : segmentsOf(elements_)) total += s.length;
    return total;
}

// Casts a ray from p towards +x and counts the edges it meets. For a 10 × 10 square at the origin
// and p = (5,5), only the right edge lies beyond p: one crossing and a winding of 1, inside by
// either rule.
bool Path::contains(Point p, FillRule rule) const {
    int winding = 0, crossings = 0;
    for (const auto& poly : flatten(elements_)) {
        for (std::size_t i = 0; i < poly.size(); ++i) {
            Point a = poly[i], b = poly[(i + 1) % poly.size()];
            // Counting an end at exactly p.y as being on one fixed side means a vertex on the ray
            // is not counted twice where the outline passes through it. Horizontal edges fail the
            // test, so the division below never meets a zero height.
            if ((a.y <= p.y) != (b.y <= p.y)) {
                double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
                if (x > p.x) {
                    ++crossings;
                    winding += b.y > a.y ? 1 : -1;
                }
            }
        }
    }
    return rule == FillRule::nonZero ? winding != 0 : (crossings % 2) == 1;
}

bool Path::strokeContains(Point p, const StrokeStyle& style) const {
    // Written as a negated comparison so that a NaN width is refused along with zero and negative
    // ones.
    if (isEmpty() || !isFinite() || !p.isFinite() || !(style.lineWidth > 0)) return false;
    // Cairo's stroker answers exactly for every cap, join and dash; the surface is never drawn on.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    appendToCairo(cr, *this);
    applyStrokeStyle(cr, style);
    bool inside = cairo_in_stroke(cr, p.x, p.y) != 0;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return inside;
}

Path Path::transformed(const AffineTransform& t) const {
    Path p;
    p.addPath(*this, t);
    return p;
}

// Keeps the part between two fractions of the whole length, taken across all subpaths in order. A
// 10 × 10 rectangle at the origin has length 40; from 0.125 to 0.4 keeps 5 to 16, which gives a
// move to (5,0) and lines to (10,0) and (10,6).
Path Path::trimmedPath(double from, double to) const {
    // clamp would let NaN through, so it is turned away first.
    if (std::isnan(from) || std::isnan(to)) return {};
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);
    if (from >= to) return {};
    // The untouched path keeps its close elements. A trimmed one is rebuilt without them, its
    // closing edges being plain lines.
    if (from == 0 && to == 1) return *this;
    auto segments = segmentsOf(elements_);
    double total = 0;
    for (const Segment& s : segments) total += s.length;
    double begin = from * total, end = to * total;
    Path out;
    double offset = 0;
    bool continuing = false;
    for (const Segment& s : segments) {
        double s0 = offset, s1 = offset + s.length;
        offset = s1;
        if (s.startsSubpath) continuing = false;
        // A segment without length is kept only if it lies at or after begin and before end, so
        // two trims that meet at its position do not both draw it.
        if (s1 < begin || s0 > end || (s.length == 0 && (s0 < begin || s0 >= end))) {
            continuing = false;
            continue;
        }
        // The kept range measured from this segment's own start, for parameterAt or the line's
        // fractions.
        double l0 = std::max(begin, s0) - s0, l1 = std::min(end, s1) - s0;
        if (s.isCurve) {
            Cubic c = s.curve.between(parameterAt(s, l0), parameterAt(s, l1));
            if (!continuing) out.moveTo(c.p0);
            out.addCurveTo(c.p3, c.p1, c.p2);
        } else {
            // A line without length is taken whole, avoiding a division by zero.
            double f0 = s.length > 0 ? l0 / s.length : 0, f1 = s.length > 0 ? l1 / s.length : 1;
            if (!continuing) out.moveTo(Cubic::lerp(s.curve.p0, s.curve.p3, f0));
            out.addLineTo(Cubic::lerp(s.curve.p0, s.curve.p3, f1));
        }
        // The next segment may join on without a move only if this one was kept right to its end.
        continuing = s1 <= end;
    }
    return out;
}

}  // namespace platform
