#pragma once

#include "platform/graphics/Geometry.hpp"

namespace platform::vision {

// A normalized point scaled to the pixels of an image; no flip. One definition, in graphics.
using platform::imagePointForNormalizedPoint;

}  // namespace platform::vision
