#pragma once

#include <cstdint>

#include "platform/graphics/ProjectiveTransform.hpp"
#include "platform/graphics/Resampling.hpp"

namespace platform {

// Premultiplied ARGB32 pixels in memory (rows `stride` bytes apart).
struct PixelPlane {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Draws a flat picture seen through a projection, pixel by pixel: the centre of each target pixel
// (x + ½, y + ½) goes back through `targetToPlane` to the picture's plane, then through
// `planeToPicture` into the picture, which is sampled there bilinearly (transparent beyond its
// edges). Where the plane point's `depth.w` is below `minimumW` (behind the eye, or magnified more
// than 1 ÷ minimumW) the target pixel stays transparent. Exact up to the sampling: no strips.
void resampleProjected(const PixelPlane& picture, const AffineTransform& planeToPicture,
                       const ProjectiveTransform& targetToPlane, const ProjectiveTransform& depth, double minimumW,
                       const PixelPlane& target, Resampling resampling = Resampling::atRest);

}  // namespace platform
