#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Strict reading of a JSON document: a value is read as the type the caller asks for or reading
// fails with TypedError<JSONError> naming the coding path. Required keys must be present and not
// null; `optional(key)` treats a missing key and null alike; keys nobody asks for are ignored.
// Integers accept any JSON number with a whole value in range ("3", "3.0"), never a fraction.
// A reader is a cheap handle that shares the parsed document.
class JSONReader {
public:
    // Throws JSONError::dataCorrupted when the text is not one valid JSON value.
    static JSONReader parse(std::string_view text);

    const std::string& codingPath() const noexcept { return path_; }
    bool isNull() const;
    bool isObject() const;
    bool isArray() const;

    // Object members.
    bool contains(std::string_view key) const;
    JSONReader operator[](std::string_view key) const;
    std::optional<JSONReader> optional(std::string_view key) const;

    // Array elements.
    size_t size() const;
    JSONReader operator[](size_t index) const;
    std::vector<JSONReader> elements() const;

    std::string string() const;
    bool boolean() const;
    int64_t int64() const;
    double number() const;
    float float32() const;

private:
    JSONReader(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node, std::string path)
        : root_(std::move(root)), node_(node), path_(std::move(path)) {}
    const nlohmann::json& object() const;
    const nlohmann::json& array() const;

    std::shared_ptr<const nlohmann::json> root_;
    const nlohmann::json* node_;
    std::string path_;
};

}  // namespace platform
