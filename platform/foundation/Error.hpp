#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/Export.hpp"

namespace platform {

// Base of every error the framework throws, so a caller can always catch `const platform::Error&`
// and print it.
class OVRIX_API Error : public std::exception {
public:
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }

protected:
    explicit Error(std::string message) : message_(std::move(message)) {}

private:
    std::string message_;
};

// A typed error case: throw `TypedError<ArchiveError>(ArchiveError::unreadableArchive)` (or
// `raise(ArchiveError::unreadableArchive)`), catch `const TypedError<ArchiveError>&` and compare `code()`.
// `Code` is an enum class; `describe(Code)` found by argument-dependent lookup names the case when one
// exists, otherwise the message holds the type's numeric value.
template <class Code>
class OVRIX_API TypedError : public Error {
public:
    explicit TypedError(Code code, std::string detail = {})
        : Error(makeMessage(code, detail)), code_(code), detail_(std::move(detail)) {}
    Code code() const noexcept { return code_; }
    // What the message says after the case's words (empty when nothing).
    const std::string& detail() const noexcept { return detail_; }
    bool operator==(Code other) const noexcept { return code_ == other; }

protected:
    // For an error whose message words the case otherwise.
    TypedError(Code code, std::string detail, std::string message)
        : Error(std::move(message)), code_(code), detail_(std::move(detail)) {}

private:
    static std::string makeMessage(Code code, const std::string& detail) {
        std::string text;
        if constexpr (requires { describe(code); }) {
            text = std::string(describe(code));
        } else {
            text = "error " + std::to_string(static_cast<long long>(code));
        }
        if (!detail.empty()) text += ": " + detail;
        return text;
    }
    Code code_;
    std::string detail_;
};

template <class Code>
[[noreturn]] void raise(Code code, std::string detail = {}) {
    throw TypedError<Code>(code, std::move(detail));
}

}  // namespace platform
