#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/foundation/JSONError.hpp"

namespace platform {

// Strict reading of a JSON document: a value is read as the type the caller asks for or reading
// fails with TypedError<JSONError> naming the coding path. Required keys must be present and not
// null; `optional(key)` treats a missing key and null alike; keys nobody asks for are ignored
// (`keys()` lists them for a reader that refuses the ones it does not know).
// Integers accept any JSON number with a whole value in range ("3", "3.0"), never a fraction.
// A reader is a cheap handle that shares the parsed document.
class OVRIX_API JSONReader {
public:
    // Throws JSONError::dataCorrupted when the text is not one valid JSON value, its detail naming
    // the line and column where reading failed and why ("line 3, column 7: ...").
    static JSONReader parse(std::string_view text);

    const std::string& codingPath() const noexcept { return path_; }
    bool isNull() const;
    bool isObject() const;
    bool isArray() const;

    // Object members.
    bool contains(std::string_view key) const;
    JSONReader operator[](std::string_view key) const;
    std::optional<JSONReader> optional(std::string_view key) const;
    // The keys of the members, sorted: for a reader that refuses keys it does not know.
    std::vector<std::string> keys() const;
    // The keys the text gives more than once in this object, in the order the repeats come (the
    // members read are the last ones): for a reader that refuses them.
    std::vector<std::string> repeatedKeys() const;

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
    // The parsed text. The JSON library stays out of this header, so that programs built against
    // the framework need not have it.
    struct Document;
    JSONReader(std::shared_ptr<const Document> document, const void* node, std::string path)
        : document_(std::move(document)), node_(node), path_(std::move(path)) {}
    void requireObject() const;
    void requireArray() const;

    std::shared_ptr<const Document> document_;
    const void* node_;  // the value of the document this reader reads
    std::string path_;
};

}  // namespace platform
