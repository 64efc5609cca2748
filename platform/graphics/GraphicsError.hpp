#pragma once

#include <string_view>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/Export.hpp"

namespace platform {

// Failures of the graphics layer; thrown as TypedError<GraphicsError>, with the file path or the
// offending detail in the message. Files that cannot be read or written throw platform::FileError.
enum class GraphicsError {
    invalidImageData,
    invalidColorTable,
    invalidSize,
    invalidArgument,
    encodingFailed,
};

OVRIX_API std::string_view describe(GraphicsError error);

}  // namespace platform
