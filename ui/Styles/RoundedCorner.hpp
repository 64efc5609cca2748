#pragma once

#include <limits>

#include "platform/ui/View.hpp"

namespace ovrix {

// A rectangle with a chosen set of corners rounded, all with one radius; the other corners stay
// square. The radius is handed to the path unchanged; the path keeps it drawable (a negative or NaN
// radius is 0, a larger one than the rectangle allows stops at half its side). Nothing animates: a
// new radius or set of corners shows at once.
class RoundedCorner : public platform::Shape<RoundedCorner> {
public:
    explicit RoundedCorner(double radius = std::numeric_limits<double>::infinity(),
                           platform::RectCorner corners = platform::RectCorner::allCorners)
        : radius(radius), corners(corners) {}
    std::string name() const override { return "RoundedCorner"; }
    platform::Path path(const platform::Rect& rect) const override;

    double radius;
    platform::RectCorner corners;
};

// `view` clipped to a RoundedCorner of `radius` rounding `corners`. Inside a view's body, call it
// `ovrix::cornerRadius`: the view's own `cornerRadius(radius)` modifier hides it.
platform::AnyView cornerRadius(const platform::AnyView& view, double radius, platform::RectCorner corners);

}  // namespace ovrix
