#pragma once

#include "platform/foundation/Export.hpp"

namespace ovrix {

// Failures about an entry's data or its attributes, as `platform::TypedError<EntryError>`.
enum class EntryError { invalidDataError, missingPermissionsAttributeError, missingModificationDateAttributeError };
OVRIX_API const char* describe(EntryError error) noexcept;

}  // namespace ovrix
