#include "platform/foundation/ResourcesFolder.hpp"

// Defined by the program when its build named the installed package's resources.
extern "C" [[gnu::weak]] const char* ovrix_resources_folder();

namespace platform {

const char* builtInResourcesFolder() { return ovrix_resources_folder ? ovrix_resources_folder() : nullptr; }

}  // namespace platform
