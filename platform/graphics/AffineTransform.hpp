#pragma once

#include <optional>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Angle.hpp"
#include "platform/graphics/Geometry.hpp"

namespace platform {

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
class OVRIX_API AffineTransform {
public:
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr AffineTransform() = default;
    // Named as Cairo's matrix names them: a = xx, b = yx, c = xy, d = yy, tx = x0, ty = y0.
    constexpr AffineTransform(double xx, double yx, double xy, double yy, double x0, double y0)
        : a(xx), b(yx), c(xy), d(yy), tx(x0), ty(y0) {}

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(Angle angle);

    // This transform first, then `next`.
    AffineTransform concatenating(const AffineTransform& next) const;
    AffineTransform translatedBy(double x, double y) const { return translation(x, y).concatenating(*this); }
    AffineTransform scaledBy(double sx, double sy) const { return scale(sx, sy).concatenating(*this); }
    AffineTransform rotatedBy(Angle angle) const { return rotation(angle).concatenating(*this); }
    // Absent when the transform squashes the plane (determinant zero or not finite).
    std::optional<AffineTransform> inverted() const;

    double determinant() const { return a * d - b * c; }
    bool isIdentity() const { return *this == identity(); }
    bool isFinite() const;
    bool isInvertible() const { return inverted().has_value(); }
    constexpr bool operator==(const AffineTransform&) const = default;
};

}  // namespace platform
