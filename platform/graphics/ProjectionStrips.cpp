/*
 * Approximates a perspective drawing by affine pieces: it takes axes along and across the gradient
 * of w, boxes the source in them, and cuts that box across the gradient. One strip is tried first;
 * while the measured error exceeds the tolerance, the whole cut is made afresh with twice as many.
 * Cut holds the projection, axes and box for these attempts, and fits and measures the strips.
 * Where the gradient is slanted to the source, the box is larger than the source, so strips can
 * reach beyond it.
 */
#include "platform/graphics/ProjectionStrips.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Counts double from 2, so this one is itself tried; if the error is still too large then, that
// finest cut is returned as it is.
constexpr int kMaximumStrips = 4096;

double distance(Point p, Point q) { return std::hypot(p.x - q.x, p.y - q.y); }

// The affine map taking p0, p1, p2 to q0, q1, q2 (the p's not on one line).
std::optional<AffineTransform> affineThrough(Point p0, Point p1, Point p2, Point q0, Point q1, Point q2) {
    // Both maps take (0, 0), (1, 0), (0, 1) to their three points, so going back through the first
    // and on through the second takes p to q.
    AffineTransform source{p1.x - p0.x, p1.y - p0.y, p2.x - p0.x, p2.y - p0.y, p0.x, p0.y};
    AffineTransform target{q1.x - q0.x, q1.y - q0.y, q2.x - q0.x, q2.y - q0.y, q0.x, q0.y};
    auto inverse = source.inverted();
    if (!inverse) return std::nullopt;
    return inverse->concatenating(target);
}

// Strip coordinates: u along the gradient of w, v across it.
struct Frame {
    Point u;
    Point v;
    Point at(double s, double t) const { return u * s + v * t; }
};

struct Cut {
    const ProjectiveTransform& projection;
    Frame frame;
    double u0, u1, v0, v1;

    // The strip [s0, s1] × [v0, v1] and its error; absent when it has no image.
    std::optional<std::pair<ProjectionStrip, double>> strip(double s0, double s1) const {
        double sm = (s0 + s1) / 2, vm = (v0 + v1) / 2;
        auto image = [&](double s, double t) { return projection.apply(frame.at(s, t)); };
        auto c00 = image(s0, v0), c10 = image(s1, v0), c11 = image(s1, v1), c01 = image(s0, v1);
        auto m0 = image(sm, v0), m1 = image(sm, v1), e0 = image(s0, vm), e1 = image(s1, vm);
        if (!c00 || !c10 || !c11 || !c01 || !m0 || !m1 || !e0 || !e1) return std::nullopt;
        // Exact along the middle line (w is constant there), with the strip's mean slope across.
        Point across = *m0 + (*e1 - *e0) * (1 / (s1 - s0));
        auto transform = affineThrough(frame.at(sm, v0), frame.at(sm, v1), frame.at(sm + 1, v0), *m0, *m1, across);
        if (!transform) return std::nullopt;
        double error = 0;
        // The middle line is exact, so the error is measured on the strip's two sides, furthest
        // from it. These images were checked to exist above.
        for (auto [s, t] : {std::pair{s0, v0}, {s1, v0}, {s1, v1}, {s0, v1}, {s0, vm}, {s1, vm}}) {
            error = std::max(error, distance(*image(s, t), frame.at(s, t).applying(*transform)));
        }
        return std::pair{ProjectionStrip{{*c00, *c10, *c11, *c01}, *transform}, error};
    }

    std::vector<ProjectionStrip> strips(int count, double& error) const {
        std::vector<ProjectionStrip> out;
        error = 0;
        for (int k = 0; k < count; ++k) {
            double s0 = u0 + (u1 - u0) * k / count;
            // The same expression as the next strip's s0, so that shared edges agree to the bit;
            // the last strip takes u1 itself.
            double s1 = k + 1 == count ? u1 : u0 + (u1 - u0) * (k + 1) / count;
            auto made = strip(s0, s1);
            if (!made) continue;
            out.push_back(made->first);
            error = std::max(error, made->second);
        }
        return out;
    }
};

// Shoelace sum; the absolute value lets a mirrored picture, seen from behind, count as well.
double area(const std::array<Point, 4>& q) {
    double sum = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Point& p = q[i];
        const Point& n = q[(i + 1) % 4];
        sum += p.x * n.y - n.x * p.y;
    }
    return std::abs(sum) / 2;
}

}  // namespace

std::vector<ProjectionStrip> projectionStrips(const ProjectiveTransform& projection, const Rect& source,
                                              double tolerance, double minimumW) {
    if (!projection.isFinite() || !source.isFinite() || source.isEmpty()) return {};
    double gradient = std::hypot(projection.px, projection.py);
    Frame frame{{1, 0}, {0, 1}};
    if (gradient > 0) frame = {{projection.px / gradient, projection.py / gradient}, {-projection.py / gradient, projection.px / gradient}};
    Rect r = source.standardized();
    double u0 = INFINITY, u1 = -INFINITY, v0 = INFINITY, v1 = -INFINITY;
    for (Point p : {Point{r.minX(), r.minY()}, Point{r.maxX(), r.minY()}, Point{r.maxX(), r.maxY()}, Point{r.minX(), r.maxY()}}) {
        double u = p.x * frame.u.x + p.y * frame.u.y, v = p.x * frame.v.x + p.y * frame.v.y;
        u0 = std::min(u0, u);
        u1 = std::max(u1, u);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
    }
    if (gradient > 0) {
        // With pw = 1, gradient 0.01 and minimumW 1/16, strips start no lower than u = −93.75.
        u0 = std::max(u0, (minimumW - projection.pw) / gradient);  // w = gradient·u + pw
    } else if (!(projection.pw >= minimumW)) {
        return {};
    }
    if (!(u1 > u0)) return {};
    Cut cut{projection, frame, u0, u1, v0, v1};
    double error = 0;
    std::vector<ProjectionStrip> strips = cut.strips(1, error);
    // Without a gradient one strip is already exact, and any error left is rounding that more
    // strips would not cure.
    for (int count = 2; gradient > 0 && error > tolerance && count <= kMaximumStrips; count *= 2) {
        strips = cut.strips(count, error);
    }
    double total = 0;
    for (const auto& s : strips) total += area(s.corners);
    if (!(total > 1e-9 * r.width() * r.height())) return {};  // edge-on
    return strips;
}

}  // namespace platform
