#pragma once
#include <cstddef>
#include <optional>

namespace platform {

class Canvas;
class DisplayListTree;

// The last item at the top of a display list (inside transforms and clips only) that paints every
// pixel of the canvas opaquely: a picture on whole pixels, a fill of a rectangle or a bridged view
// that says it paints its bounds so, opaque, holding the canvas, under clips that hold it too. What
// is drawn before it does not show.
class OpaqueCover {
public:
    // None when nothing covers the canvas so, or the list's groups do not nest.
    static std::optional<std::size_t> lastIn(const DisplayListTree& tree, const Canvas& canvas);
};

}  // namespace platform
