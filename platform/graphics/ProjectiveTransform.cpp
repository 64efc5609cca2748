#include "platform/graphics/ProjectiveTransform.hpp"

#include <cmath>

namespace platform {

ProjectiveTransform ProjectiveTransform::rotation3D(Angle angle, Vector3 axis, Point anchor, double anchorZ,
                                                   double eyeDistance) {
    double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (!(length > 0) || !std::isfinite(length)) return {};
    double ux = axis.x / length, uy = axis.y / length, uz = axis.z / length;
    double s = std::sin(angle.radians()), co = std::cos(angle.radians()), k = 1 - co;
    // Rotation about a unit axis (Rodrigues): r = R·q for column vectors.
    const double r[3][3] = {
        {co + ux * ux * k, ux * uy * k - uz * s, ux * uz * k + uy * s},
        {uy * ux * k + uz * s, co + uy * uy * k, uy * uz * k - ux * s},
        {uz * ux * k - uy * s, uz * uy * k + ux * s, co + uz * uz * k},
    };
    double e = std::isfinite(eyeDistance) && eyeDistance > 0 ? 1 / eyeDistance : 0;
    // A point (x, y, 0) relative to the anchor, turned, back at the anchor's depth and divided by
    // w = 1 − z/eyeDistance. Numerators and w are affine in (x, y): read their coefficients.
    auto homogeneous = [&](double x, double y, double out[3]) {
        double q[3] = {x - anchor.x, y - anchor.y, -anchorZ};
        double turned[3];
        for (int i = 0; i < 3; ++i) turned[i] = r[i][0] * q[0] + r[i][1] * q[1] + r[i][2] * q[2];
        double w = 1 - e * (turned[2] + anchorZ);
        out[0] = anchor.x * w + turned[0];
        out[1] = anchor.y * w + turned[1];
        out[2] = w;
    };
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
    if (!(wp > 0)) return std::nullopt;
    Point out{(a * p.x + c * p.y + tx) / wp, (b * p.x + d * p.y + ty) / wp};
    if (!out.isFinite()) return std::nullopt;
    return out;
}

AffineTransform ProjectiveTransform::affine() const { return {a / pw, b / pw, c / pw, d / pw, tx / pw, ty / pw}; }

std::optional<AffineTransform> ProjectiveTransform::tangent(Point p) const {
    double wp = w(p);
    auto image = apply(p);
    if (!image) return std::nullopt;
    double x = a * p.x + c * p.y + tx, y = b * p.x + d * p.y + ty, w2 = wp * wp;
    AffineTransform t{(a * wp - x * px) / w2, (b * wp - y * px) / w2, (c * wp - x * py) / w2, (d * wp - y * py) / w2, 0, 0};
    Point linear = p.applying(t);
    t.tx = image->x - linear.x;
    t.ty = image->y - linear.y;
    if (!t.isFinite()) return std::nullopt;
    return t;
}

bool ProjectiveTransform::isFinite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(tx) &&
           std::isfinite(ty) && std::isfinite(px) && std::isfinite(py) && std::isfinite(pw);
}

}  // namespace platform
