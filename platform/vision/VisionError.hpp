#pragma once

#include <string_view>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/Export.hpp"

namespace platform::vision {

enum class VisionError {
    detectorUnavailable,   // no body-pose detector is installed
    jointNotRecognized,    // the observation has no point for the joint asked for
    keypointsUnavailable,  // the observation carries no keypoints array
    invalidKeypointsShape, // the keypoints' shape does not match their values
    requestFailed,         // the detector failed; the detail says why
};

OVRIX_API std::string_view describe(VisionError error);

}  // namespace platform::vision
