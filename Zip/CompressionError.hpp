#pragma once

#include "platform/foundation/Export.hpp"

namespace ovrix {

// Failures of a compression stream, as `platform::TypedError<CompressionError>`.
enum class CompressionError { invalidStream, corruptedData };
OVRIX_API const char* describe(CompressionError error) noexcept;

}  // namespace ovrix
