#pragma once

#include <string_view>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/Export.hpp"

namespace platform::av {

enum class CameraError {
    lockFailed,                 // the device is in use elsewhere
    notLockedForConfiguration,  // a device setting changed without holding the lock
    unsupportedSetting,         // a value the device's active format does not offer
    deviceUnavailable,          // no input can be made for the device
    cannotAddInput,
    cannotAddOutput,
};

OVRIX_API std::string_view describe(CameraError error);

}  // namespace platform::av
