#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Export.hpp"

// The framework's version, for the preprocessor. The build reads it from here, so the CMake package,
// the pkg-config file and the shared library carry the same numbers.
#define OVRIX_VERSION_MAJOR 1
#define OVRIX_VERSION_MINOR 1
#define OVRIX_VERSION_PATCH 9
#define OVRIX_VERSION_BUILD 61
#define OVRIX_VERSION_STRING "1.1.9"

namespace ovrix {

// The framework's own version and build number.
struct OVRIX_API Version {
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
