#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/Export.hpp"

namespace platform {

// Running out of what the system lends a process: memory (std::bad_alloc), threads, and file
// descriptors (a PosixError, FileError or std::system_error carrying EMFILE or ENFILE). Such a
// failure says nothing about the work it struck, so code that turns a failure into a verdict on
// its data (a broken picture, a corrupt sound, a request that failed, a resource that is not there)
// lets it through unchanged, and a capture that meets one ends as a closed window does.
enum class ResourceError {
    threadUnavailable,
};

OVRIX_API std::string_view describe(ResourceError error);

// Whether the errno of a failed system call says the process (EMFILE) or the system (ENFILE) has
// no file descriptor left: a folder or file that could not be opened then may well be there.
OVRIX_API bool isDescriptorShortage(int errnoValue) noexcept;

// Whether `error` says the process ran out of memory, threads or file descriptors.
OVRIX_API bool isExhaustion(const std::exception& error);
OVRIX_API bool isExhaustion(const std::exception_ptr& error);

// What a person reads for `error`: "out of memory" for an allocation that failed (whose own text
// is the type's name), the system's words for running out of descriptors ("Too many open files",
// without the path that happened to be opened), its text otherwise.
OVRIX_API std::string reasonOf(const std::exception& error);
OVRIX_API std::string reasonOf(const std::exception_ptr& error);

}  // namespace platform
