#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>

#include "Zip/Data.hpp"

namespace ovrix {

// Returns the next `count` bytes that follow a record's fixed part, or throws.
using AdditionalDataProvider = std::function<Data(std::int64_t count)>;

// A fixed-layout ZIP record: its fixed size, a decoder that refuses bytes by yielding none (taking the
// variable-length parts from the provider in file order), and its encoding.
template <class T>
concept DataSerializable = requires(const T& record, const Data& bytes, const AdditionalDataProvider& provider) {
    { T::size } -> std::convertible_to<std::int64_t>;
    { T::decode(bytes, provider) } -> std::same_as<std::optional<T>>;
    { record.data() } -> std::same_as<Data>;
};

}  // namespace ovrix
