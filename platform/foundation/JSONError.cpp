/*
 * Gives each JSONError case a fixed phrase, returned as a view of a string literal that lives as
 * long as the program.
 */
#include "platform/foundation/JSONError.hpp"

namespace platform {

std::string_view describe(JSONError error) {
    switch (error) {
        case JSONError::invalidValue: return "value cannot be written as JSON";
        case JSONError::dataCorrupted: return "data is not valid JSON";
        case JSONError::keyNotFound: return "key not found";
        case JSONError::valueNotFound: return "value is null";
        case JSONError::typeMismatch: return "value has the wrong type";
    }
    // Reached only by a value outside the enumerators.
    return "JSON error";
}

}  // namespace platform
