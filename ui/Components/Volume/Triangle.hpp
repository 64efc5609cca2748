#pragma once

#include "platform/ui/View.hpp"

namespace ovrix {

// A triangle as wide as its rectangle and half as high, pointing down: from (0, 0) along the top to
// (maxX, 0), then to the rectangle's centre. It starts at (0, 0) whatever the rectangle's origin.
struct Triangle : platform::Shape<Triangle> {
    platform::Path path(const platform::Rect& rect) const override;
};

}  // namespace ovrix
