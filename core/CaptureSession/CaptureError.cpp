/*
 * Names capture errors with string literals, so the returned views never dangle.
 */
#include "core/CaptureSession/CaptureError.hpp"

namespace ovrix {

std::string_view describe(CaptureError error) {
    switch (error) {
        case CaptureError::unsupportedDevice: return "unsupportedDevice";
        case CaptureError::invalidDocumentDirectory: return "invalidDocumentDirectory";
        case CaptureError::invalidRecording: return "invalidRecording";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "CaptureError";
}

}  // namespace ovrix
