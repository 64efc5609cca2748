#pragma once

#include <string_view>

#include "platform/foundation/Error.hpp"

namespace platform {

// Failures of the graphics layer; thrown as TypedError<GraphicsError>, with the file path or the
// offending detail in the message.
enum class GraphicsError {
    unreadableFile,
    unwritableFile,
    invalidImageData,
    invalidColorTable,
    invalidSize,
    invalidArgument,
    encodingFailed,
};

std::string_view describe(GraphicsError error);

}  // namespace platform
