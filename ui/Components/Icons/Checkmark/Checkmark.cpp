/*
 * Builds the tick from fractions of the rectangle's size: 40 × 30 gives (0, 15), (16, 30), (40,
 * 0).
 */
#include "ui/Components/Icons/Checkmark/Checkmark.hpp"

namespace ovrix {

platform::Path Checkmark::path(const platform::Rect& rect) const {
    const double w = rect.width();
    const double h = rect.height();
    platform::Path path;
    path.moveTo({0 * w, 0.5 * h});
    path.addLineTo({0.4 * w, 1.0 * h});
    path.addLineTo({1.0 * w, 0 * h});
    return path;
}

}  // namespace ovrix
