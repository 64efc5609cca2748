#pragma once

#include "platform/graphics/Path.hpp"
#include "platform/graphics/StrokeStyle.hpp"

typedef struct _cairo cairo_t;

namespace platform {

// Hands our paths and stroke styles to a Cairo context (the canvas draws with them; hit testing asks
// Cairo whether a point lies on a stroke).
void appendToCairo(cairo_t* cr, const Path& path);
void applyStrokeStyle(cairo_t* cr, const StrokeStyle& style);

}  // namespace platform
