#pragma once

#include "platform/foundation/Export.hpp"

// The installed package's resources, named by the build of the program that uses the package:
// find_package(OvrixKit) and `pkg-config --cflags OvrixKit` define OVRIX_RESOURCES_FOLDER as the
// resources folder where the package lies at that time, so a package moved to another prefix is
// still found. Each of the program's sources that includes this header (the framework's entry
// header and Bundle.hpp do) carries the name; the linker keeps one. The environment variable
// OVRIX_RESOURCES_DIR still comes first (platform/foundation/Bundle.hpp).
#ifdef OVRIX_RESOURCES_FOLDER
extern "C" [[gnu::used]] OVRIX_API inline const char* ovrix_resources_folder() { return OVRIX_RESOURCES_FOLDER; }
#endif
