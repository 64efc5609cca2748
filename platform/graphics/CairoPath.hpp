#pragma once

#include "platform/graphics/Gradient.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/graphics/StrokeStyle.hpp"

typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace platform {

// Hands our paths, stroke styles and gradients to a Cairo context (the canvas draws with them; hit
// testing asks Cairo whether a point lies on a stroke).
void appendToCairo(cairo_t* cr, const Path& path);
void applyStrokeStyle(cairo_t* cr, const StrokeStyle& style);
// A linear gradient from `paint.start` to `paint.end` (in user space), padded past either end; the
// caller destroys it.
cairo_pattern_t* linearGradientPattern(const LinearGradientPaint& paint);

}  // namespace platform
