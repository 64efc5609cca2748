#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/Export.hpp"

namespace platform {

// Running out of what the system lends a process: memory (std::bad_alloc) and threads. Such a
// failure says nothing about the work it struck, so code that turns a failure into a verdict on
// its data (a broken picture, a corrupt sound, a request that failed) lets it through unchanged,
// and a capture that meets one ends as a closed window does.
enum class ResourceError {
    threadUnavailable,
};

OVRIX_API std::string_view describe(ResourceError error);

// Whether `error` says the process ran out of memory or threads.
OVRIX_API bool isExhaustion(const std::exception& error);
OVRIX_API bool isExhaustion(const std::exception_ptr& error);

// What a person reads for `error`: "out of memory" for an allocation that failed (whose own text
// is the type's name), its text otherwise.
OVRIX_API std::string reasonOf(const std::exception& error);
OVRIX_API std::string reasonOf(const std::exception_ptr& error);

}  // namespace platform
