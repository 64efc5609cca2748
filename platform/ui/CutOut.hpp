#pragma once
#include <cstddef>
#include <optional>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Gradient.hpp"
#include "platform/graphics/Path.hpp"

namespace platform {

class DisplayListTree;

// A veil with a hole: a group holding a fill of a rectangle (axis-aligned on the canvas) and then a
// hole (Hole) whose fill has a simple inside, a pixel and more inside the rectangle. It is drawn as
// one even-odd fill of the rectangle and the hole: no group at all.
struct CutOut {
    Path area;  // the rectangle and the hole, in the rectangle's space
    Paint paint;
    AffineTransform leafToGroup;

    // The cut-out the group at `push` is, drawn through `toPixels`; none for any other group.
    static std::optional<CutOut> in(const DisplayListTree& tree, std::size_t push, const AffineTransform& toPixels);
};

}  // namespace platform
