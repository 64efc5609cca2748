#pragma once

#include "platform/ui/View.hpp"

namespace ovrix {

// One straight segment along the top edge of the shape's rectangle: from (0, 0) to (width, 0).
struct Line : platform::Shape<Line> {
    platform::Path path(const platform::Rect& rect) const override;
};

}  // namespace ovrix
