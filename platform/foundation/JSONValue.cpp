/*
 * Adds a member to an object or an element to an array in place, throwing std::logic_error when
 * the value holds something else, and returns the same value so that calls chain.
 */
#include "platform/foundation/JSONValue.hpp"

#include <stdexcept>

namespace platform {

// A key already present has its value replaced.
JSONValue& JSONValue::set(const std::string& key, JSONValue value) {
    auto* object = std::get_if<Object>(&value_);
    if (!object) throw std::logic_error("JSONValue::set on a value that is not an object");
    (*object)[key] = std::move(value);
    return *this;
}

JSONValue& JSONValue::append(JSONValue value) {
    auto* array = std::get_if<Array>(&value_);
    if (!array) throw std::logic_error("JSONValue::append on a value that is not an array");
    array->push_back(std::move(value));
    return *this;
}

}  // namespace platform
