#pragma once
#include <cstddef>
#include <vector>

#include "platform/graphics/Path.hpp"
#include "platform/graphics/PixelRect.hpp"

namespace platform {

// Regions of whole pixels as lists of rectangles: where a group's surfaces lie, and what a hole leaves
// of them.
class PixelRegion {
public:
    // What is left of `rects` with `cut` taken out: a rectangle it overlaps leaves the parts above,
    // below, left and right of the overlap.
    static std::vector<PixelRect> without(const std::vector<PixelRect>& rects, const PixelRect& cut);
    // Pixels wholly inside a convex outline given in pixels, as up to three rectangles, the largest
    // first: a wide band, a tall band and a box in the outline's proportions (a rounded rectangle is its
    // two bands, an ellipse mostly its box). Each lies a pixel and more inside the outline, so every
    // pixel of it is covered whole.
    static std::vector<PixelRect> wholePixelsInside(const Path& outline);
    // Rectangles covering what `rects` cover, apart from one another; none when that takes more than
    // `most`.
    static std::vector<PixelRect> apart(std::vector<PixelRect> rects, std::size_t most);
};

}  // namespace platform
