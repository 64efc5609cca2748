#include "Analytics/Version.hpp"

namespace ovrix {

const Version Version::current{1, 1, 9, 61};

std::string Version::semanticVersionNumber() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::string Version::buildNumber() const { return std::to_string(build); }

std::string Version::description() const { return semanticVersionNumber() + " (" + buildNumber() + ")"; }

}  // namespace ovrix
