/*
 * Tells failures caused by a lack of memory, threads or descriptors from other errors, and words
 * them for people. Both questions go through the exception's dynamic type, with errnoOf reducing
 * three error classes to one errno. The exception_ptr overloads rethrow to reach the object, then
 * hand over to the reference overloads.
 */
#include "platform/foundation/Exhaustion.hpp"

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/foundation/FileError.hpp"

namespace platform {

namespace {

// The errno a failure carries, when it came from a system call; 0 otherwise.
int errnoOf(const std::exception& error) {
    if (const auto* posix = dynamic_cast<const PosixError*>(&error)) return posix->code();
    if (const auto* file = dynamic_cast<const FileError*>(&error)) return file->systemError();
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        const auto& category = system->code().category();
        // Other categories number their errors independently, so their 24 need not mean EMFILE;
        // they fall through to 0, which is no shortage.
        if (category == std::generic_category() || category == std::system_category()) return system->code().value();
    }
    return 0;
}

}  // namespace

std::string_view describe(ResourceError error) {
    switch (error) {
        case ResourceError::threadUnavailable: return "cannot start a thread";
    }
    return "out of resources";
}

bool isDescriptorShortage(int errnoValue) noexcept { return errnoValue == EMFILE || errnoValue == ENFILE; }

bool isExhaustion(const std::exception& error) {
    return dynamic_cast<const std::bad_alloc*>(&error) != nullptr ||
           dynamic_cast<const TypedError<ResourceError>*>(&error) != nullptr || isDescriptorShortage(errnoOf(error));
}

bool isExhaustion(const std::exception_ptr& error) {
    // Rethrowing a null pointer is undefined, so "no error" is answered first.
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return isExhaustion(e);
    } catch (...) {
        return false;
    }
}

std::string reasonOf(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return "out of memory";
    // Only shortages lose their path here; a PosixError with ENOENT keeps its full what().
    if (const int code = errnoOf(error); isDescriptorShortage(code)) return strerrordesc_np(code);
    return error.what();
}

std::string reasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return reasonOf(e);
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace platform
