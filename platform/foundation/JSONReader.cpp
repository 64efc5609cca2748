#include "platform/foundation/JSONReader.hpp"

#include "platform/foundation/JSONError.hpp"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>

namespace platform {

struct JSONReader::Document {
    nlohmann::json root;
};

namespace {

std::string where(const std::string& path) { return path.empty() ? "top level" : path; }

const nlohmann::json& valueAt(const void* node) { return *static_cast<const nlohmann::json*>(node); }

}  // namespace

JSONReader JSONReader::parse(std::string_view text) {
    auto document = std::make_shared<Document>(Document{nlohmann::json::parse(text, nullptr, false)});
    if (document->root.is_discarded()) raise(JSONError::dataCorrupted);
    const nlohmann::json* node = &document->root;
    return JSONReader(std::move(document), node, "");
}

bool JSONReader::isNull() const { return valueAt(node_).is_null(); }
bool JSONReader::isObject() const { return valueAt(node_).is_object(); }
bool JSONReader::isArray() const { return valueAt(node_).is_array(); }

void JSONReader::requireObject() const {
    if (!valueAt(node_).is_object()) raise(JSONError::typeMismatch, "expected an object at " + where(path_));
}

void JSONReader::requireArray() const {
    if (!valueAt(node_).is_array()) raise(JSONError::typeMismatch, "expected an array at " + where(path_));
}

bool JSONReader::contains(std::string_view key) const {
    requireObject();
    return valueAt(node_).contains(key);
}

JSONReader JSONReader::operator[](std::string_view key) const {
    std::string path = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
    requireObject();
    const auto& members = valueAt(node_);
    auto found = members.find(key);
    if (found == members.end()) raise(JSONError::keyNotFound, path);
    if (found->is_null()) raise(JSONError::valueNotFound, path);
    return JSONReader(document_, &*found, std::move(path));
}

std::optional<JSONReader> JSONReader::optional(std::string_view key) const {
    requireObject();
    const auto& members = valueAt(node_);
    auto found = members.find(key);
    if (found == members.end() || found->is_null()) return std::nullopt;
    return JSONReader(document_, &*found, path_.empty() ? std::string(key) : path_ + "." + std::string(key));
}

std::vector<std::string> JSONReader::keys() const {
    requireObject();
    std::vector<std::string> out;
    for (const auto& member : valueAt(node_).items()) out.push_back(member.key());
    return out;
}

size_t JSONReader::size() const {
    requireArray();
    return valueAt(node_).size();
}

JSONReader JSONReader::operator[](size_t index) const {
    requireArray();
    const auto& items = valueAt(node_);
    std::string path = path_ + "[" + std::to_string(index) + "]";
    if (index >= items.size()) raise(JSONError::valueNotFound, path);
    return JSONReader(document_, &items[index], std::move(path));
}

std::vector<JSONReader> JSONReader::elements() const {
    requireArray();
    const auto& items = valueAt(node_);
    std::vector<JSONReader> out;
    out.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        out.push_back(JSONReader(document_, &items[i], path_ + "[" + std::to_string(i) + "]"));
    }
    return out;
}

std::string JSONReader::string() const {
    const auto& value = valueAt(node_);
    if (!value.is_string()) raise(JSONError::typeMismatch, "expected text at " + where(path_));
    return value.get<std::string>();
}

bool JSONReader::boolean() const {
    const auto& value = valueAt(node_);
    if (!value.is_boolean()) raise(JSONError::typeMismatch, "expected a Boolean at " + where(path_));
    return value.get<bool>();
}

int64_t JSONReader::int64() const {
    const auto& value = valueAt(node_);
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        uint64_t whole = value.get<uint64_t>();
        if (whole > static_cast<uint64_t>(INT64_MAX)) {
            raise(JSONError::dataCorrupted, "number does not fit a 64-bit integer at " + where(path_));
        }
        return static_cast<int64_t>(whole);
    }
    if (value.is_number_float()) {
        double number = value.get<double>();
        if (!std::isfinite(number) || number != std::trunc(number)) {
            raise(JSONError::typeMismatch, "expected a whole number at " + where(path_));
        }
        if (number < -9223372036854775808.0 || number >= 9223372036854775808.0) {
            raise(JSONError::dataCorrupted, "number does not fit a 64-bit integer at " + where(path_));
        }
        return static_cast<int64_t>(number);
    }
    raise(JSONError::typeMismatch, "expected a number at " + where(path_));
}

double JSONReader::number() const {
    const auto& value = valueAt(node_);
    if (!value.is_number()) raise(JSONError::typeMismatch, "expected a number at " + where(path_));
    double number = value.get<double>();
    if (!std::isfinite(number)) raise(JSONError::dataCorrupted, "number out of range at " + where(path_));
    return number;
}

float JSONReader::float32() const {
    double value = number();
    if (std::fabs(value) > FLT_MAX) {
        raise(JSONError::dataCorrupted, "number does not fit a 32-bit float at " + where(path_));
    }
    return static_cast<float>(value);
}

}  // namespace platform
