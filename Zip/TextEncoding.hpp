#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ovrix {

// The encodings entry names are decoded with.
enum class TextEncoding { utf8, codePage437 };

// The name bytes as UTF-8 text; none when they are not valid in the encoding.
std::optional<std::string> decodeText(std::span<const std::uint8_t> bytes, TextEncoding encoding);
bool isValidUTF8(std::string_view text) noexcept;
// Unicode text equality: canonically equivalent strings are equal.
bool canonicallyEqual(std::string_view a, std::string_view b);

}  // namespace ovrix
