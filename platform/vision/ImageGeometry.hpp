#pragma once

#include <cstdint>

#include "platform/graphics/Geometry.hpp"

namespace platform::vision {

// A normalized point scaled to the pixels of an image of `width` × `height`; no flip.
inline platform::Point imagePointForNormalizedPoint(platform::Point normalized, std::int64_t width,
                                                    std::int64_t height) {
    return {normalized.x * static_cast<double>(width), normalized.y * static_cast<double>(height)};
}

}  // namespace platform::vision
