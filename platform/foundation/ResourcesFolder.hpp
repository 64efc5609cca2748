#pragma once

namespace platform {

// Where the framework's resources lie when neither the environment nor the executable's folder says,
// or null when nobody named them. Programs built in the framework's tree link the source tree's
// `resources`; the installed package's library gives what the program's build named
// (ProgramResourcesFolder.hpp).
const char* builtInResourcesFolder();

}  // namespace platform
