#pragma once

#include "platform/foundation/JSONValue.hpp"

#include <string>

namespace platform {

// Writes JSON the way the capture's files need it: keys sorted, pretty printed with two-space indents
// and `"key" : value`, strings escaped, numbers as the shortest text that reads back to the same
// 64-bit (double) or 32-bit (float) value, whole numbers without a fraction ("1", "-0"), no nulls.
// A non-finite number or text that is not UTF-8 throws TypedError<JSONError> (invalidValue) and
// nothing is returned.
class JSONWriter {
public:
    static std::string write(const JSONValue& value);

    static std::string formatNumber(double number);
    static std::string formatNumber(float number);
};

}  // namespace platform
