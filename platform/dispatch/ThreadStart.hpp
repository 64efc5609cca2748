#pragma once

#include <system_error>
#include <thread>
#include <utility>

#include "platform/foundation/Exhaustion.hpp"

namespace platform {

// A thread running `body`. A thread the system will not start (too many threads, no memory for a
// stack) throws TypedError<ResourceError>: "cannot start a thread: Resource temporarily unavailable".
template <class F>
std::thread startThread(F&& body) {
    try {
        return std::thread(std::forward<F>(body));
    } catch (const std::system_error& error) {
        raise(ResourceError::threadUnavailable, error.code().message());
    }
}

}  // namespace platform
