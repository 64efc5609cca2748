#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/graphics/BlendMode.hpp"
#include "platform/graphics/Geometry.hpp"

namespace platform {

class Canvas;
class DisplayListTree;

// Where a group of a display list can draw, in a canvas's pixels: the offscreen surfaces the
// renderer opens for it are only as large as what it holds can reach (within the clip).
class GroupAreas {
public:
    // Where the group at `index` can draw (none: the whole canvas).
    static std::optional<Rect> bounds(const DisplayListTree& tree, std::size_t index, const Canvas& canvas);
    // Where the layer at `index` can draw: a few areas apart from one another (a cross of two thin
    // bars is the bars, not the screen they span; a veil is its rim round the hole that ends it), or
    // none: the whole canvas.
    static std::optional<std::vector<Rect>> ofLayer(const DisplayListTree& tree, std::size_t index, BlendMode mode,
                                                    const Canvas& canvas);
};

}  // namespace platform
