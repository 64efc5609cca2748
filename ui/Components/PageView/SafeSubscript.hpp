#pragma once

#include <cstddef>
#include <optional>

namespace ovrix {

// The element at `index` when it is one of the collection's valid indices, else nothing.
template <class Collection>
std::optional<typename Collection::value_type> safeSubscript(const Collection& collection, long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= collection.size()) return std::nullopt;
    return collection[static_cast<std::size_t>(index)];
}

}  // namespace ovrix
