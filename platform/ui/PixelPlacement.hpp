#pragma once
#include <optional>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/ui/DisplayList.hpp"

namespace platform {

// Where a leaf of a display list lands on a canvas's pixels when it lands as a rectangle along the
// axes: what an opaque cover, a veil drawn as one fill and a picture put on whole pixels hold to.
class PixelPlacement {
public:
    // The rectangle in pixels a path of four sides along the axes (through `toPixels`) covers; none
    // for any other path.
    static std::optional<Rect> ofRectangle(const Path& path, const AffineTransform& toPixels);
    // Where a picture lands on whole pixels (origin and size rounded), when it is drawn axis-aligned
    // and scaled; none when the canvas draws it as it falls.
    static std::optional<Rect> ofPicture(const DisplayItem& item, const AffineTransform& toPixels);
};

}  // namespace platform
