#pragma once

#include "platform/ui/View.hpp"

namespace ovrix {

// The open two-stroke tick of a checkmark, scaled to the rectangle's size: from the middle of the
// left edge down to 40 % of the way across the bottom, then up to the top-right corner. Only the
// rectangle's size counts (the stroke starts at (0, 0) whatever its origin). Stroked, never filled.
struct Checkmark : platform::Shape<Checkmark> {
    platform::Path path(const platform::Rect& rect) const override;
};

}  // namespace ovrix
