/*
 * Clips views to a rectangle whose chosen corners are rounded with circular arcs, by handing a
 * RoundedCorner shape to clipShape.
 */
#include "ui/Styles/RoundedCorner.hpp"

namespace ovrix {

platform::Path RoundedCorner::path(const platform::Rect& rect) const {
    return platform::Path::roundedRect(rect, radius, platform::CornerStyle::circular, corners);
}

platform::AnyView cornerRadius(const platform::AnyView& view, double radius, platform::RectCorner corners) {
    return view.clipShape(RoundedCorner(radius, corners));
}

}  // namespace ovrix
