#pragma once

#include <string_view>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/Export.hpp"

namespace ovrix {

// Failures of the capture engine, thrown as platform::TypedError<CaptureError>.
enum class CaptureError {
    unsupportedDevice,
    invalidDocumentDirectory,
    invalidRecording,
};

OVRIX_API std::string_view describe(CaptureError error);

}  // namespace ovrix
