#pragma once

namespace platform {

// Where the framework's resources lie when neither the environment nor the executable's folder says:
// the source tree's `resources` for programs built in the tree, the installed package's resources
// folder for programs built against the installed package. The program links one of the two.
const char* builtInResourcesFolder();

}  // namespace platform
