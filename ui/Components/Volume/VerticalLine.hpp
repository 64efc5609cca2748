#pragma once

#include "platform/ui/View.hpp"

namespace ovrix {

// An open segment down the left edge of its rectangle, from (0, 0) to (0, height): meant to be stroked.
struct VerticalLine : platform::Shape<VerticalLine> {
    platform::Path path(const platform::Rect& rect) const override;
};

}  // namespace ovrix
