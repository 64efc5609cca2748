#pragma once

#include <optional>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Angle.hpp"
#include "platform/graphics/Geometry.hpp"

namespace platform {

// A direction in space: x right, y down, z towards the viewer.
struct Vector3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

// A plane-to-plane projection (a homography):
//   x' = (a·x + c·y + tx) / w,  y' = (b·x + d·y + ty) / w,  w = px·x + py·y + pw.
// Points with w ≤ 0 lie behind the eye and have no image.
class OVRIX_API ProjectiveTransform {
public:
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    double px = 0, py = 0, pw = 1;

    // Where w is smaller, a picture drawn through a projection is left out: behind the eye, or
    // magnified more than 16 times just in front of it.
    static constexpr double kMinimumDrawnW = 1.0 / 16;

    ProjectiveTransform() = default;
    explicit ProjectiveTransform(const AffineTransform& t) : a(t.a), b(t.b), c(t.c), d(t.d), tx(t.tx), ty(t.ty) {}

    // The plane z = 0 turned by `angle` about `axis` (right-handed: a positive turn about y takes
    // the right side away from the viewer) through the point (anchor, anchorZ), then seen from an eye
    // `eyeDistance` in front of the plane, looking at the anchor (infinity: no perspective).
    static ProjectiveTransform rotation3D(Angle angle, Vector3 axis, Point anchor, double anchorZ, double eyeDistance);

    double w(Point p) const { return px * p.x + py * p.y + pw; }
    // The image of `p`; absent behind the eye (w ≤ 0) or when not finite.
    std::optional<Point> apply(Point p) const;
    // True when w is the same everywhere: the projection is an affine map (`affine()`).
    bool isAffine() const { return px == 0 && py == 0 && pw != 0; }
    AffineTransform affine() const;
    // The affine map that agrees with the projection at `p` to first order; absent behind the eye.
    std::optional<AffineTransform> tangent(Point p) const;
    // This projection, then `next`.
    ProjectiveTransform concatenating(const AffineTransform& next) const;
    // A move by (x, y), then this projection.
    ProjectiveTransform translatedBy(double x, double y) const;
    // The projection back; absent when this one squashes the plane (an edge-on view).
    std::optional<ProjectiveTransform> inverted() const;
    // The bounding box of the image of the part of `source` where w ≥ minimumW; absent when there
    // is none or the image has no area.
    std::optional<Rect> imageBounds(const Rect& source, double minimumW) const;
    bool isFinite() const;
    bool operator==(const ProjectiveTransform&) const = default;
};

}  // namespace platform
