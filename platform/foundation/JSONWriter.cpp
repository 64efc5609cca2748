/*
 * Turns a JSONValue tree into text in one recursive walk that appends to a single string.
 * writeValue chooses the form by the alternative held, sends keys and text through writeString and
 * floating-point numbers through shortest, and passes down the depth for indents and a path such
 * as "a.b[2]" for error messages. A failure leaves by exception, so the partly built string is
 * dropped with it.
 */
#include "platform/foundation/JSONWriter.hpp"

#include "platform/foundation/JSONError.hpp"

#include <charconv>
#include <cmath>
#include <type_traits>

namespace platform {

namespace {

// Must be called with the value's own type: to_chars finds the shortest digits for that type, so
// 0.1f gives "0.1", while the same value widened to double would give "0.10000000149011612".
template <class F>
std::string shortest(F number) {
    if (!std::isfinite(number)) raise(JSONError::invalidValue, "non-finite number");
    // Whole values that fit a 64-bit integer print as integer digits, not "1e+15".
    if (number == std::trunc(number) && std::fabs(number) < 9.2e18) {
        // Zero is handled apart because the cast to an integer would lose the sign of -0.0.
        if (number == 0) return std::signbit(number) ? "-0" : "0";
        // The bound 9.2e18 lies below 2^63 (about 9.223e18), so the cast cannot overflow.
        return std::to_string(static_cast<long long>(number));
    }
    char buffer[64];
    // The shortest form of a double takes at most 24 characters, so the buffer is large enough.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not well formed.
size_t utf8Length(const std::string& text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t n;
    unsigned lowest;
    // C0 and C1 could only start overlong forms of ASCII, and bytes from F5 up would pass
    // U+10FFFF, so neither counts as a first byte.
    if (c >= 0xC2 && c <= 0xDF) { n = 2; lowest = 0x80; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; lowest = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; lowest = 0x10000; }
    else return 0;
    if (i + n > text.size()) return 0;
    // Keeps the payload bits of the first byte: 5, 4 or 3 bits for lengths 2, 3 and 4. For E2 82
    // AC this gives 2, then 0x82, then 0x20AC.
    unsigned code = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 decodes to 0, below 0x800), values past the Unicode range
    // and surrogates.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

void writeString(std::string& out, const std::string& text, const std::string& path) {
    out.push_back('"');
    for (size_t i = 0; i < text.size();) {
        size_t n = utf8Length(text, i);
        if (n == 0) raise(JSONError::invalidValue, "text is not UTF-8 at " + path);
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (n > 1) {
            // Sequences beyond ASCII are already checked, so they are copied as they stand rather
            // than escaped.
            out.append(text, i, n);
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\b') {
            out += "\\b";
        } else if (c == '\f') {
            out += "\\f";
        } else if (c < 0x20 || c == 0x7F) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
        i += n;
    }
    out.push_back('"');
}

// The caller has already indented the current line; depth is that line's level, to which the
// closing bracket returns.
void writeValue(std::string& out, const JSONValue& value, int depth, const std::string& path) {
    auto indent = [&](int level) { out.append(static_cast<size_t>(level) * 2, ' '); };
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, JSONValue::Object>) {
                if (v.empty()) {
                    out += "{}";
                    return;
                }
                out += "{\n";
                bool first = true;
                for (const auto& [key, member] : v) {
                    if (!first) out += ",\n";
                    first = false;
                    indent(depth + 1);
                    std::string memberPath = path.empty() ? key : path + "." + key;
                    writeString(out, key, memberPath);
                    out += " : ";
                    writeValue(out, member, depth + 1, memberPath);
                }
                out += "\n";
                indent(depth);
                out += "}";
            } else if constexpr (std::is_same_v<T, JSONValue::Array>) {
                if (v.empty()) {
                    out += "[]";
                    return;
                }
                out += "[\n";
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i > 0) out += ",\n";
                    indent(depth + 1);
                    writeValue(out, v[i], depth + 1, path + "[" + std::to_string(i) + "]");
                }
                out += "\n";
                indent(depth);
                out += "]";
            } else if constexpr (std::is_same_v<T, std::string>) {
                writeString(out, v, path);
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
                // shortest would refuse the number too, but its message could not name the path.
                if (!std::isfinite(v)) raise(JSONError::invalidValue, "non-finite number at " + path);
                out += JSONWriter::formatNumber(v);
            } else {
                // Only the two 64-bit integer alternatives are left here, and they print exactly.
                out += std::to_string(v);
            }
        },
        value.storage());
}

}  // namespace

std::string JSONWriter::write(const JSONValue& value) {
    std::string out;
    writeValue(out, value, 0, "");
    return out;
}

std::string JSONWriter::formatNumber(double number) { return shortest(number); }
std::string JSONWriter::formatNumber(float number) { return shortest(number); }

}  // namespace platform
