/*
 * Turns a vision error code into a fixed English phrase, returned as a view of a string literal,
 * so the text outlives the call and needs no owner.
 */
#include "platform/vision/VisionError.hpp"

namespace platform::vision {

std::string_view describe(VisionError error) {
    switch (error) {
        case VisionError::detectorUnavailable: return "no body-pose detector is installed";
        case VisionError::jointNotRecognized: return "joint not recognized";
        case VisionError::keypointsUnavailable: return "keypoints unavailable";
        case VisionError::invalidKeypointsShape: return "keypoints shape does not match their values";
        case VisionError::requestFailed: return "body-pose request failed";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "vision error";
}

}  // namespace platform::vision
