/*
 * Maps each camera error to a fixed English sentence; the returned views point at string literals,
 * so they stay valid for the whole run.
 */
#include "platform/av/CameraError.hpp"

namespace platform::av {

std::string_view describe(CameraError error) {
    switch (error) {
        case CameraError::lockFailed: return "The device could not be locked for configuration";
        case CameraError::notLockedForConfiguration: return "The device is not locked for configuration";
        case CameraError::unsupportedSetting: return "The device does not support this setting";
        case CameraError::deviceUnavailable: return "Cannot use the capture device";
        case CameraError::cannotAddInput: return "The session cannot add this input";
        case CameraError::cannotAddOutput: return "The session cannot add this output";
    }
    // Reached only by a value outside the enumerators, since each named case returns above.
    return "Camera error";
}

}  // namespace platform::av
