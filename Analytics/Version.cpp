/*
 * Formats the version macros as text for display and analytics.
 */
#include "Analytics/Version.hpp"

namespace ovrix {

// The initializers are constants, so this is ready before dynamic initialization and other static
// objects may read it.
const Version Version::current{OVRIX_VERSION_MAJOR, OVRIX_VERSION_MINOR, OVRIX_VERSION_PATCH, OVRIX_VERSION_BUILD};

std::string Version::semanticVersionNumber() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::string Version::buildNumber() const { return std::to_string(build); }

std::string Version::description() const { return semanticVersionNumber() + " (" + buildNumber() + ")"; }

}  // namespace ovrix
