/*
 * Builds, combines and inverts affine transforms held as six numbers, treating points as row
 * vectors with the translation in the third row.
 */
#include "platform/graphics/AffineTransform.hpp"

#include <cmath>

namespace platform {

AffineTransform AffineTransform::rotation(Angle angle) {
    double s = std::sin(angle.radians()), co = std::cos(angle.radians());
    return {co, s, -s, co, 0, 0};
}

// Applies this transform first and n second, so this translation is itself mapped by n. Swapping
// the operands generally changes the result.
AffineTransform AffineTransform::concatenating(const AffineTransform& n) const {
    return {a * n.a + b * n.c,        a * n.b + b * n.d,        c * n.a + d * n.c,
            c * n.b + d * n.d,        tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

std::optional<AffineTransform> AffineTransform::inverted() const {
    double det = determinant();
    // A tiny nonzero determinant can still overflow its reciprocal, so that is tested too.
    if (!isFinite() || det == 0 || !std::isfinite(det) || !std::isfinite(1 / det)) return std::nullopt;
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The translation is undone through the inverted matrix: scaling by 2 with tx 6 inverts to
    // scaling by 0.5 with tx -3.
    return AffineTransform{ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

bool AffineTransform::isFinite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(tx) &&
           std::isfinite(ty);
}

}  // namespace platform
