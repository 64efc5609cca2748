/*
 * Builds, applies, combines and inverts plane projections held as nine coefficients: two
 * numerators and a denominator w, all affine in x and y. Composing works on these coefficients
 * directly; the division by w comes when a point, an affine map or a derivative is asked for. A
 * point has an image only where w > 0, and tangent() and imageBounds() both rely on apply() to
 * decide that. Degenerate results come back as an empty optional.
 */
#include "platform/graphics/ProjectiveTransform.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

ProjectiveTransform ProjectiveTransform::rotation3D(Angle angle, Vector3 axis, Point anchor, double anchorZ,
                                                   double eyeDistance) {
    double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // An axis without a usable direction (zero, NaN or infinite length) gives the identity.
    if (!(length > 0) || !std::isfinite(length)) return {};
    double ux = axis.x / length, uy = axis.y / length, uz = axis.z / length;
    double s = std::sin(angle.radians()), co = std::cos(angle.radians()), k = 1 - co;
    // Rotation about a unit axis (Rodrigues): r = R·q for column vectors.
    const double r[3][3] = {
        {co + ux * ux * k, ux * uy * k - uz * s, ux * uz * k + uy * s},
        {uy * ux * k + uz * s, co + uy * uy * k, uy * uz * k - ux * s},
        {uz * ux * k - uy * s, uz * uy * k + ux * s, co + uz * uz * k},
    };
    // With e = 0, w is 1 everywhere, so an infinite, zero or negative distance means no
    // perspective.
    double e = std::isfinite(eyeDistance) && eyeDistance > 0 ? 1 / eyeDistance : 0;
    // A point (x, y, 0) relative to the anchor, turned, back at the anchor's depth and divided by
    // w = 1 − z/eyeDistance. Numerators and w are affine in (x, y): read their coefficients.
    auto homogeneous = [&](double x, double y, double out[3]) {
        double q[3] = {x - anchor.x, y - anchor.y, -anchorZ};
        double turned[3];
        for (int i = 0; i < 3; ++i) turned[i] = r[i][0] * q[0] + r[i][1] * q[1] + r[i][2] * q[2];
        double w = 1 - e * (turned[2] + anchorZ);
        // The anchor is multiplied by w because the later division takes it out again, leaving
        // anchor + turned / w. With anchor and anchorZ 0, 60° about y and the eye at 100, the
        // point (10, 0) turns to x = 5, z = −8.66; w is 1.0866 and its image lies at x ≈ 4.6.
        out[0] = anchor.x * w + turned[0];
        out[1] = anchor.y * w + turned[1];
        out[2] = w;
    };
    // The value at the origin is the constant term, and the change over one unit of x or y is the
    // slope.
    double o[3], ex[3], ey[3];
    homogeneous(0, 0, o);
    homogeneous(1, 0, ex);
    homogeneous(0, 1, ey);
    ProjectiveTransform t;
    t.a = ex[0] - o[0];
    t.b = ex[1] - o[1];
    t.px = ex[2] - o[2];
    t.c = ey[0] - o[0];
    t.d = ey[1] - o[1];
    t.py = ey[2] - o[2];
    t.tx = o[0];
    t.ty = o[1];
    t.pw = o[2];
    return t;
}

std::optional<Point> ProjectiveTransform::apply(Point p) const {
    double wp = w(p);
    // Negated so that a NaN w is refused too.
    if (!(wp > 0)) return std::nullopt;
    Point out{(a * p.x + c * p.y + tx) / wp, (b * p.x + d * p.y + ty) / wp};
    if (!out.isFinite()) return std::nullopt;
    return out;
}

// Valid only when isAffine() holds: px and py are ignored, and pw is divided by unchecked.
AffineTransform ProjectiveTransform::affine() const { return {a / pw, b / pw, c / pw, d / pw, tx / pw, ty / pw}; }

std::optional<AffineTransform> ProjectiveTransform::tangent(Point p) const {
    double wp = w(p);
    auto image = apply(p);
    if (!image) return std::nullopt;
    double x = a * p.x + c * p.y + tx, y = b * p.x + d * p.y + ty, w2 = wp * wp;
    // Quotient rule: the slope of x / w along x is (a·w − x·px) / w². The translation stays 0 here
    // so that the next step yields the linear part alone, from which the shift that puts `p` on
    // its exact image follows.
    AffineTransform t{(a * wp - x * px) / w2, (b * wp - y * px) / w2, (c * wp - x * py) / w2, (d * wp - y * py) / w2, 0, 0};
    Point linear = p.applying(t);
    t.tx = image->x - linear.x;
    t.ty = image->y - linear.y;
    if (!t.isFinite()) return std::nullopt;
    return t;
}

ProjectiveTransform ProjectiveTransform::concatenating(const AffineTransform& n) const {
    // The copy keeps px, py and pw, since an affine map applied afterwards leaves w unchanged.
    ProjectiveTransform t = *this;
    // The numerators go through `next`'s linear part; its translation is scaled by w.
    t.a = a * n.a + b * n.c + px * n.tx;
    t.b = a * n.b + b * n.d + px * n.ty;
    t.c = c * n.a + d * n.c + py * n.tx;
    t.d = c * n.b + d * n.d + py * n.ty;
    t.tx = tx * n.a + ty * n.c + pw * n.tx;
    t.ty = tx * n.b + ty * n.d + pw * n.ty;
    return t;
}

ProjectiveTransform ProjectiveTransform::translatedBy(double x, double y) const {
    ProjectiveTransform t = *this;
    t.tx = a * x + c * y + tx;
    t.ty = b * x + d * y + ty;
    // The move changes w as well: with px = 0.01 and pw = 1, moving by x = 10 makes pw 1.1.
    t.pw = px * x + py * y + pw;
    return t;
}

std::optional<ProjectiveTransform> ProjectiveTransform::inverted() const {
    // Row vectors: (x', y', w') = (x, y, 1) · m; the inverse is the adjugate over the determinant.
    const double m[3][3] = {{a, b, px}, {c, d, py}, {tx, ty, pw}};
    double cof[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Taking the indices cyclically gives the cofactor its sign, so no separate (−1)^(i+j)
            // is needed.
            cof[i][j] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
        }
    }
    double det = m[0][0] * cof[0][0] + m[0][1] * cof[0][1] + m[0][2] * cof[0][2];
    // Relative to the size of the entries: an edge-on view leaves only rounding.
    double scale = 0;
    for (const auto& row : m) {
        for (double v : row) scale = std::max(scale, std::abs(v));
    }
    // The determinant is cubic in the entries, hence the cubed scale: multiplying all nine by 10
    // changes both sides a thousandfold and leaves the verdict alone.
    if (!std::isfinite(det) || !(std::abs(det) > 1e-12 * scale * scale * scale)) return std::nullopt;
    ProjectiveTransform t;
    // Cofactors are read transposed. Dividing by the determinant also matters for the sign of w:
    // the way back then has w equal to 1 / w of the way there, so visible points stay visible to
    // apply().
    t.a = cof[0][0] / det;
    t.b = cof[1][0] / det;
    t.px = cof[2][0] / det;
    t.c = cof[0][1] / det;
    t.d = cof[1][1] / det;
    t.py = cof[2][1] / det;
    t.tx = cof[0][2] / det;
    t.ty = cof[1][2] / det;
    t.pw = cof[2][2] / det;
    if (!t.isFinite()) return std::nullopt;
    return t;
}

std::optional<Rect> ProjectiveTransform::imageBounds(const Rect& source, double minimumW) const {
    if (!isFinite() || !source.isFinite()) return std::nullopt;
    Rect r = source.standardized();
    // The rectangle cut by the line w = minimumW, keeping the side in front of the eye.
    std::vector<Point> corners{{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    std::vector<Point> kept;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        Point p = corners[i], q = corners[(i + 1) % corners.size()];
        double wp = w(p) - minimumW, wq = w(q) - minimumW;
        if (wp >= 0) kept.push_back(p);
        // w is linear along an edge, so the crossing is found by proportion: wp = 0.5 and wq =
        // −0.25 cut it two thirds of the way from p to q. The signs differ here, so the divisor is
        // not zero.
        if ((wp >= 0) != (wq >= 0)) kept.push_back(p + (q - p) * (wp / (wp - wq)));
    }
    std::optional<Rect> out;
    // Where w > 0 straight edges stay straight, so the images of the corners bound the whole
    // image. This needs a positive minimumW; at 0 the cut points would have no image.
    for (Point p : kept) {
        auto image = apply(p);
        if (!image) return std::nullopt;
        out = out ? out->unionWith(Rect(*image, Size{})) : Rect(*image, Size{});
    }
    // A source cut away entirely leaves `out` empty and ends here too.
    if (!out || !(out->width() > 1e-9 * std::max(1.0, r.width())) || !(out->height() > 1e-9 * std::max(1.0, r.height()))) {
        return std::nullopt;
    }
    return out;
}

bool ProjectiveTransform::isFinite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(tx) &&
           std::isfinite(ty) && std::isfinite(px) && std::isfinite(py) && std::isfinite(pw);
}

}  // namespace platform
