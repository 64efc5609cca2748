#pragma once

#include <array>
#include <vector>

#include "platform/graphics/ProjectiveTransform.hpp"

namespace platform {

// One strip of a projected picture: the exact image of the strip (a quadrilateral, corners in
// order) and the affine map that draws the picture inside it.
struct ProjectionStrip {
    std::array<Point, 4> corners;
    AffineTransform transform;
};

// Cuts `source` into strips along the lines where the projection's w is constant (where it is an
// affine map), each drawn with the affine map that is exact along the strip's middle line, and as
// many strips as keep every map within `tolerance` (destination units) of the projection (at most
// 4096). Neighbouring strips share their edges exactly. The part of `source` with w below
// `minimumW` (behind the eye, or magnified more than 1 ÷ minimumW) is left out. An affine
// projection gives one strip; a picture seen edge-on (no area) gives none.
std::vector<ProjectionStrip> projectionStrips(const ProjectiveTransform& projection, const Rect& source,
                                              double tolerance, double minimumW = 1.0 / 16);

}  // namespace platform
