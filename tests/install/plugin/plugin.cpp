// A plug-in that uses the framework: it includes a header of the package and links its library.
#include <cstddef>

#include "Analytics/Version.hpp"

extern "C" std::size_t plugin_version_length() { return ovrix::Version::current.description().size(); }
