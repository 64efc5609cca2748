#pragma once

#include <concepts>
#include <exception>
#include <utility>

namespace platform {

// Runs `block` and gives what it threw, or nothing. The catch is over when this returns, so a failure
// then handed to another thread is no longer held by this one: whichever thread lets go of it last,
// the hand-over's own lock orders the two (libstdc++ counts an exception's owners where the race
// detector cannot see).
template <std::invocable F>
std::exception_ptr exceptionThrownBy(F&& block) noexcept {
    try {
        std::forward<F>(block)();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}  // namespace platform
