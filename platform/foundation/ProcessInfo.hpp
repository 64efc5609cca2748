#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The running process: its environment and unique names. Reading is safe from any thread as long
// as nothing changes the environment meanwhile (tests that set variables do so before starting
// threads).
class ProcessInfo {
public:
    // The value of an environment variable; present-but-empty is "" (not absent).
    static std::optional<std::string> environmentValue(std::string_view name);
    static std::map<std::string, std::string> environment();
    // A name unique across processes and time (a new UUID's text each call).
    static std::string globallyUniqueString();
};

}  // namespace platform
