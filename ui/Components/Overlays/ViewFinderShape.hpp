#pragma once

#include "platform/ui/View.hpp"

namespace ovrix {

// Four corner brackets at the corners of the rectangle, each two open arms of 35 points (whatever the
// rectangle's size), laid from (0, 0) of the shape's own space.
struct ViewFinderShape : platform::Shape<ViewFinderShape> {
    static constexpr double kArm = 35;

    platform::Path path(const platform::Rect& rect) const override;
};

}  // namespace ovrix
