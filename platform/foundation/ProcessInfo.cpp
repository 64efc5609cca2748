/*
 * Reads the process environment into strings of its own, so results outlast later changes to it,
 * and makes unique names from new UUIDs.
 */
#include "platform/foundation/ProcessInfo.hpp"

#include "platform/foundation/UUID.hpp"

#include <cstdlib>
#include <unistd.h>

extern char** environ;

namespace platform {

std::optional<std::string> ProcessInfo::environmentValue(std::string_view name) {
    // getenv needs a terminated string, which a string_view does not promise.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::map<std::string, std::string> ProcessInfo::environment() {
    std::map<std::string, std::string> values;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        auto equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        // If a name occurs twice, emplace keeps the first.
        values.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return values;
}

std::string ProcessInfo::globallyUniqueString() { return UUID().uuidString(); }

}  // namespace platform
