#pragma once

#include <cstdint>
#include <string>

namespace ovrix {

// The framework's own version and build number.
struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::uint64_t build = 0;

    static const Version current;

    // "1.1.9"
    std::string semanticVersionNumber() const;
    // "61"
    std::string buildNumber() const;
    // "1.1.9 (61)"
    std::string description() const;
};

}  // namespace ovrix
