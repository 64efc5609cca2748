/*
 * Hands back whatever the OVRIX_SOURCE_RESOURCES_FOLDER macro expands to at compile time.
 */
#include "platform/foundation/ResourcesFolder.hpp"

namespace platform {

const char* builtInResourcesFolder() { return OVRIX_SOURCE_RESOURCES_FOLDER; }

}  // namespace platform
