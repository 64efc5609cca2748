#include "platform/foundation/Exhaustion.hpp"

#include <new>

namespace platform {

std::string_view describe(ResourceError error) {
    switch (error) {
        case ResourceError::threadUnavailable: return "cannot start a thread";
    }
    return "out of resources";
}

bool isExhaustion(const std::exception& error) {
    return dynamic_cast<const std::bad_alloc*>(&error) != nullptr ||
           dynamic_cast<const TypedError<ResourceError>*>(&error) != nullptr;
}

bool isExhaustion(const std::exception_ptr& error) {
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
