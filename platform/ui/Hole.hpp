#pragma once
#include <cstddef>
#include <optional>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/ui/DisplayList.hpp"

namespace platform {

class DisplayListTree;

// A destination-out layer at full opacity holding one opaque fill of a colour, perhaps inside
// transforms (a veil's cut-out, the recording frame's middle): it erases what the group around it
// holds wherever the fill covers.
struct Hole {
    const DisplayItem* fill = nullptr;
    AffineTransform toGroup;  // the fill's space → the group's

    // The hole the item at `layer` is; none for anything else.
    static std::optional<Hole> at(const DisplayListTree& tree, std::size_t layer);
    // The fill's path is one subpath whose points (curve controls included) turn one way, once round:
    // a convex outline (or one with no inside at all).
    bool isConvex() const;
    // The fill's inside has winding ±1 everywhere under its rule, so the outside of the fill is the
    // even-odd inside of it with a rectangle around: even-odd fills always, non-zero fills of a
    // convex outline.
    bool hasSimpleInside() const { return fill->rule == FillRule::evenOdd || isConvex(); }
};

}  // namespace platform
