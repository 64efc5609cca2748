/*
 * Builds a two-point path from the rectangle's height alone, ignoring its width and origin.
 */
#include "ui/Components/Volume/VerticalLine.hpp"

namespace ovrix {

platform::Path VerticalLine::path(const platform::Rect& rect) const {
    platform::Path path;
    path.moveTo({0, 0});
    path.addLineTo({0, rect.height()});
    return path;
}

}  // namespace ovrix
