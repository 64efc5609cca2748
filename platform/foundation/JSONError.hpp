#pragma once

#include "platform/foundation/Error.hpp"
#include "platform/foundation/Export.hpp"

#include <string_view>

namespace platform {

// Errors of JSON writing (invalidValue: a non-finite number or text that is not UTF-8) and of strict
// reading. The detail names the coding path, e.g. "cameras[0].size.height".
enum class JSONError {
    invalidValue,
    dataCorrupted,
    keyNotFound,
    valueNotFound,
    typeMismatch,
};

OVRIX_API std::string_view describe(JSONError error);

}  // namespace platform
