#pragma once

#include <string>

#include "platform/graphics/Geometry.hpp"

namespace platform::vision {

// One joint as the service recognized it. `location` is in normalized image coordinates: (0, 0) is the
// bottom-left corner of the image, (1, 1) its top-right corner.
struct RecognizedPoint {
    std::string identifier;  // the raw value of the joint name it was asked for
    platform::Point location;
    float confidence = 0;
};

}  // namespace platform::vision
