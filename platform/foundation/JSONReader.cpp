#include "platform/foundation/JSONReader.hpp"

#include "platform/foundation/JSONError.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <set>

namespace platform {

namespace {

using Json = nlohmann::json;
// The keys given more than once in an object (the last one's value is read), by the object.
using RepeatedKeys = std::map<const Json::object_t*, std::vector<std::string>>;

// Takes `value` apart without allocating: each container is emptied of its containers onto `stack`
// before it is cleared, so none is destroyed holding anything (nlohmann's own teardown allocates a
// stack of its own, and a destructor that runs out of memory ends the process) and no depth of
// nesting costs depth of the call stack. `stack` must have room for every container in `value`;
// it is left empty, and so is `value`. What was noted of the objects taken apart is forgotten.
void takeApart(Json& value, std::vector<Json>& stack, RepeatedKeys& repeatedKeys) noexcept {
    if (!value.is_structured()) return;
    stack.push_back(std::move(value));
    while (!stack.empty()) {
        Json container = std::move(stack.back());
        stack.pop_back();
        if (container.is_object()) {
            auto& members = container.get_ref<Json::object_t&>();
            if (!repeatedKeys.empty()) repeatedKeys.erase(&members);
            for (auto& member : members) {
                if (member.second.is_structured()) stack.push_back(std::move(member.second));
            }
            members.clear();
        } else {
            auto& items = container.get_ref<Json::array_t&>();
            for (auto& item : items) {
                if (item.is_structured()) stack.push_back(std::move(item));
            }
            items.clear();
        }
    }
}

}  // namespace

struct JSONReader::Document {
    Json root;
    RepeatedKeys repeatedKeys;
    // Room for every container the document has held, made before each was added: its teardown,
    // a parse cut short by running out included, needs no memory.
    std::vector<Json> teardown;

    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document() { takeApart(root, teardown, repeatedKeys); }
};

namespace {

// Builds the document as nlohmann's own reader does, and keeps what that one lets go of: the keys an
// object repeats, and where in the text reading failed.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
public:
    // `teardown` is kept with room to take `root` apart.
    DocumentBuilder(Json& root, RepeatedKeys& repeatedKeys, std::vector<Json>& teardown)
        : root_(root), repeatedKeys_(repeatedKeys), teardown_(teardown) {}

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t&) override { return add(value); }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t& value) override { return add(std::move(value)); }
    bool start_object(std::size_t) override {
        add(Json::object());
        objects_.emplace_back();
        return true;
    }
    bool key(string_t& key) override {
        if (!objects_.back().keys.insert(key).second) objects_.back().repeated.push_back(key);
        key_ = std::move(key);
        return true;
    }
    bool end_object() override {
        // The members live on the heap: their address outlasts any move of the value that holds them.
        if (!objects_.back().repeated.empty()) {
            repeatedKeys_[&open_.back()->get_ref<const Json::object_t&>()] = std::move(objects_.back().repeated);
        }
        objects_.pop_back();
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return add(Json::array()); }
    bool end_array() override {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override {
        failedAt_ = position;
        reason_ = error.what();
        return false;
    }

    std::size_t failedAt() const { return failedAt_; }
    const std::string& reason() const { return reason_; }

private:
    struct OpenObject {
        std::set<std::string> keys;
        std::vector<std::string> repeated;
    };
    // Puts `value` where the text has it; an object or array stays open for what it holds.
    bool add(Json value) {
        if (value.is_structured()) {
            // Doubling keeps the reservations few.
            if (teardown_.capacity() <= containers_) teardown_.reserve(std::max<std::size_t>(16, 2 * containers_));
            ++containers_;
        }
        Json* placed = &root_;
        if (!open_.empty() && open_.back()->is_array()) {
            open_.back()->push_back(std::move(value));
            placed = &open_.back()->back();
        } else if (!open_.empty()) {
            placed = &(*open_.back())[key_];
            // A repeated member's earlier value goes, and what was noted of the objects in it, or an
            // object made later at the same address would inherit it. Its containers were counted,
            // so the room holds them.
            takeApart(*placed, teardown_, repeatedKeys_);
            *placed = std::move(value);
        } else {
            root_ = std::move(value);
        }
        if (placed->is_structured()) open_.push_back(placed);
        return true;
    }

    Json& root_;
    RepeatedKeys& repeatedKeys_;
    std::vector<Json>& teardown_;
    std::size_t containers_ = 0;  // every one added, those a repeated member took away included
    std::vector<Json*> open_;
    std::vector<OpenObject> objects_;
    string_t key_;
    std::size_t failedAt_ = 0;
    std::string reason_;
};

// "line 3, column 7: " and what went wrong there, for a person to find it: `position` counts the
// bytes read up to the one that failed, columns count characters.
std::string syntaxErrorText(std::string_view text, std::size_t position, std::string reason) {
    const std::size_t at = std::min(position > 0 ? position - 1 : 0, text.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < at; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++column;
        }
    }
    // The library's own words, less its prefix and its own count of the place.
    if (const auto end = reason.find("] "); reason.starts_with("[json.exception.") && end != std::string::npos) {
        reason.erase(0, end + 2);
    }
    if (reason.starts_with("parse error")) {
        if (const auto colon = reason.find(": "); colon != std::string::npos) reason.erase(0, colon + 2);
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason;
}

std::string where(const std::string& path) { return path.empty() ? "top level" : path; }

const nlohmann::json& valueAt(const void* node) { return *static_cast<const nlohmann::json*>(node); }

}  // namespace

JSONReader JSONReader::parse(std::string_view text) {
    auto document = std::make_shared<Document>();
    DocumentBuilder builder(document->root, document->repeatedKeys, document->teardown);
    if (!nlohmann::json::sax_parse(text, &builder)) {
        raise(JSONError::dataCorrupted, syntaxErrorText(text, builder.failedAt(), builder.reason()));
    }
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

std::vector<std::string> JSONReader::repeatedKeys() const {
    requireObject();
    const auto found = document_->repeatedKeys.find(&valueAt(node_).get_ref<const Json::object_t&>());
    return found == document_->repeatedKeys.end() ? std::vector<std::string>() : found->second;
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
