#pragma once

#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/graphics/Geometry.hpp"

namespace ovrix {

// Image helpers of the confetti emitter. Each draws into a new transparent image at the screen's
// scale. A size that is not a positive finite number (the empty image of a missing asset, a zero
// or non-finite width) gives an empty image, which an emitter cell takes as no contents.

// The image's own shape and alpha, filled flat with `color` (the colour drawn source-atop).
platform::Bitmap colored(const platform::Bitmap& image, const platform::Color& color);
// Scaled to `newWidth` points wide, keeping its aspect ratio.
platform::Bitmap resizeNewWidth(const platform::Bitmap& image, double newWidth);
// Scaled by `newHeight` ÷ its height; its width is scaled, its height becomes `newHeight`.
platform::Bitmap resizeNewHeight(const platform::Bitmap& image, double newHeight);
// Drawn into (0, 0, targetSize).
platform::Bitmap resize(const platform::Bitmap& image, platform::Size targetSize);

}  // namespace ovrix
