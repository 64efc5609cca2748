#pragma once

#include <optional>
#include <type_traits>

namespace ovrix {

// The numeric raw value of an archive enumeration, as it stands in the file.
template <class E>
constexpr std::underlying_type_t<E> rawValue(E value) noexcept {
    return static_cast<std::underlying_type_t<E>>(value);
}

// The case for a raw value, none for a number that names no case. Specialised next to each enumeration.
template <class E>
std::optional<E> fromRawValue(std::underlying_type_t<E> raw) noexcept;

}  // namespace ovrix
