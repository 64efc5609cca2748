/*
 * Traces its outline from the rectangle's extents: a 15 by 15 frame gives the corners (0, 0), (15,
 * 0) and (7.5, 7.5).
 */
#include "ui/Components/Volume/Triangle.hpp"

namespace ovrix {

platform::Path Triangle::path(const platform::Rect& rect) const {
    platform::Path path;
    path.moveTo({0, 0});
    path.addLineTo({rect.maxX(), 0});
    path.addLineTo({rect.midX(), rect.midY()});
    path.closeSubpath();
    return path;
}

}  // namespace ovrix
