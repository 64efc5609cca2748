#pragma once

#include "platform/foundation/Export.hpp"

namespace ovrix {

// Stream failures, seen through the stream's sticky error indicator, as
// `platform::TypedError<DataError>`.
enum class DataError { unreadableFile, unwritableFile };
OVRIX_API const char* describe(DataError error) noexcept;

}  // namespace ovrix
