/*
 * Traces one open segment whose length follows the rectangle's width; the height plays no part.
 */
#include "ui/Components/Level/Line.hpp"

namespace ovrix {

platform::Path Line::path(const platform::Rect& rect) const {
    platform::Path path;
    path.moveTo({0, 0});
    path.addLineTo({rect.width(), 0});
    return path;
}

}  // namespace ovrix
