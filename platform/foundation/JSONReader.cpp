#include "platform/foundation/JSONReader.hpp"

#include "platform/foundation/JSONError.hpp"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>

namespace platform {

namespace {

std::string where(const std::string& path) { return path.empty() ? "top level" : path; }

}  // namespace

JSONReader JSONReader::parse(std::string_view text) {
    auto root = std::make_shared<nlohmann::json>(nlohmann::json::parse(text, nullptr, false));
    if (root->is_discarded()) raise(JSONError::dataCorrupted);
    const nlohmann::json* node = root.get();
    return JSONReader(std::move(root), node, "");
}

bool JSONReader::isNull() const { return node_->is_null(); }
bool JSONReader::isObject() const { return node_->is_object(); }
bool JSONReader::isArray() const { return node_->is_array(); }

const nlohmann::json& JSONReader::object() const {
    if (!node_->is_object()) raise(JSONError::typeMismatch, "expected an object at " + where(path_));
    return *node_;
}

const nlohmann::json& JSONReader::array() const {
    if (!node_->is_array()) raise(JSONError::typeMismatch, "expected an array at " + where(path_));
    return *node_;
}

bool JSONReader::contains(std::string_view key) const {
    return object().contains(key);
}

JSONReader JSONReader::operator[](std::string_view key) const {
    std::string path = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
    const auto& members = object();
    auto found = members.find(key);
    if (found == members.end()) raise(JSONError::keyNotFound, path);
    if (found->is_null()) raise(JSONError::valueNotFound, path);
    return JSONReader(root_, &*found, std::move(path));
}

std::optional<JSONReader> JSONReader::optional(std::string_view key) const {
    const auto& members = object();
    auto found = members.find(key);
    if (found == members.end() || found->is_null()) return std::nullopt;
    return JSONReader(root_, &*found, path_.empty() ? std::string(key) : path_ + "." + std::string(key));
}

size_t JSONReader::size() const { return array().size(); }

JSONReader JSONReader::operator[](size_t index) const {
    const auto& items = array();
    std::string path = path_ + "[" + std::to_string(index) + "]";
    if (index >= items.size()) raise(JSONError::valueNotFound, path);
    return JSONReader(root_, &items[index], std::move(path));
}

std::vector<JSONReader> JSONReader::elements() const {
    const auto& items = array();
    std::vector<JSONReader> out;
    out.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        out.push_back(JSONReader(root_, &items[i], path_ + "[" + std::to_string(i) + "]"));
    }
    return out;
}

std::string JSONReader::string() const {
    if (!node_->is_string()) raise(JSONError::typeMismatch, "expected text at " + where(path_));
    return node_->get<std::string>();
}

bool JSONReader::boolean() const {
    if (!node_->is_boolean()) raise(JSONError::typeMismatch, "expected a Boolean at " + where(path_));
    return node_->get<bool>();
}

int64_t JSONReader::int64() const {
    if (node_->is_number_integer() && !node_->is_number_unsigned()) return node_->get<int64_t>();
    if (node_->is_number_unsigned()) {
        uint64_t value = node_->get<uint64_t>();
        if (value > static_cast<uint64_t>(INT64_MAX)) {
            raise(JSONError::dataCorrupted, "number does not fit a 64-bit integer at " + where(path_));
        }
        return static_cast<int64_t>(value);
    }
    if (node_->is_number_float()) {
        double value = node_->get<double>();
        if (!std::isfinite(value) || value != std::trunc(value)) {
            raise(JSONError::typeMismatch, "expected a whole number at " + where(path_));
        }
        if (value < -9223372036854775808.0 || value >= 9223372036854775808.0) {
            raise(JSONError::dataCorrupted, "number does not fit a 64-bit integer at " + where(path_));
        }
        return static_cast<int64_t>(value);
    }
    raise(JSONError::typeMismatch, "expected a number at " + where(path_));
}

double JSONReader::number() const {
    if (!node_->is_number()) raise(JSONError::typeMismatch, "expected a number at " + where(path_));
    double value = node_->get<double>();
    if (!std::isfinite(value)) raise(JSONError::dataCorrupted, "number out of range at " + where(path_));
    return value;
}

float JSONReader::float32() const {
    double value = number();
    if (std::fabs(value) > FLT_MAX) {
        raise(JSONError::dataCorrupted, "number does not fit a 32-bit float at " + where(path_));
    }
    return static_cast<float>(value);
}

}  // namespace platform
