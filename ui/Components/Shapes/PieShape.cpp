/*
 * Turns a progress fraction into a wedge: endAngle maps it to radians, and path runs from the
 * centre along the arc and back.
 */
#include "ui/Components/Shapes/PieShape.hpp"

#include <algorithm>
#include <cmath>

namespace ovrix {

double PieShape::endAngle() const {
    // NaN is tested first because it fails every comparison and would pass through the clamp.
    const double drawn = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    // A progress of 0.25 ends at 1.5π + 0.5π = 2π, which is 3 o'clock.
    return startAngle + 2 * std::numbers::pi * drawn;
}

platform::Path PieShape::path(const platform::Rect& rect) const {
    const double w = rect.width();
    const platform::Point centre{w / 2, w / 2};
    platform::Path path;
    path.moveTo(centre);
    path.addArc(centre, w / 2, platform::Angle::radians(startAngle), platform::Angle::radians(endAngle()), false);
    path.closeSubpath();
    return path;
}

}  // namespace ovrix
