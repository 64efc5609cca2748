#pragma once

#include <type_traits>

namespace ovrix {

// The value `make` gives, made on the first call and kept for the process; thread-safe. Each
// lambda is a type of its own, so each call site keeps its own value:
//   const Color& ColorTokens::ovrixRed() { return madeOnce([] { return named("ovrixRed"); }); }
template <class Make>
const std::invoke_result_t<Make>& madeOnce(Make make) {
    static const std::invoke_result_t<Make> value = make();
    return value;
}

}  // namespace ovrix
