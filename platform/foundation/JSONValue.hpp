#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/Export.hpp"

namespace platform {

// A JSON document to be written by JSONWriter. There is no null: an absent optional is left out,
// key and all. A `float` is kept as a 32-bit value so that it prints as the shortest text that reads
// back to the same float.
class OVRIX_API JSONValue {
public:
    using Object = std::map<std::string, JSONValue>;  // byte-wise key order
    using Array = std::vector<JSONValue>;

    JSONValue() : value_(Object{}) {}
    JSONValue(Object object) : value_(std::move(object)) {}
    JSONValue(Array array) : value_(std::move(array)) {}
    JSONValue(std::string text) : value_(std::move(text)) {}
    JSONValue(const char* text) : value_(std::string(text)) {}
    JSONValue(std::string_view text) : value_(std::string(text)) {}
    JSONValue(bool flag) : value_(flag) {}
    JSONValue(double number) : value_(number) {}
    JSONValue(float number) : value_(number) {}
    template <std::signed_integral T>
        requires(!std::same_as<T, bool>)
    JSONValue(T number) : value_(static_cast<int64_t>(number)) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool>)
    JSONValue(T number) : value_(static_cast<uint64_t>(number)) {}

    static JSONValue object() { return JSONValue(Object{}); }
    static JSONValue array() { return JSONValue(Array{}); }
    template <class T>
    static JSONValue array(const std::vector<T>& items) {
        Array out;
        out.reserve(items.size());
        for (const auto& item : items) out.emplace_back(item);
        return JSONValue(std::move(out));
    }

    // Object members; `set` with an empty optional leaves the key out.
    JSONValue& set(const std::string& key, JSONValue value);
    template <class T>
    JSONValue& set(const std::string& key, const std::optional<T>& value) {
        if (value) set(key, JSONValue(*value));
        return *this;
    }
    // Array elements.
    JSONValue& append(JSONValue value);

    bool isObject() const { return std::holds_alternative<Object>(value_); }
    bool isArray() const { return std::holds_alternative<Array>(value_); }

    using Storage = std::variant<Object, Array, std::string, bool, int64_t, uint64_t, double, float>;
    const Storage& storage() const noexcept { return value_; }

private:
    Storage value_;
};

}  // namespace platform
