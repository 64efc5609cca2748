#pragma once

// The package's resources, named by the build of a program that links the package:
// find_package(OvrixKit), `pkg-config --cflags OvrixKit` and the targets of a tree added with
// add_subdirectory define OVRIX_PACKAGE_FOLDER, a folder of the package where it lies at that time,
// and OVRIX_RESOURCES_FOLDER, the resources folder relative to it (a package moved to another prefix
// is found by a program built after the move). Both are paths written without quotes, so that the
// flags survive a shell's word splitting, and a folder ending in a slash makes no comment of the
// rest. Every installed header that declares something of the library includes this one (through
// Export.hpp), so every source of the program that uses the library carries the name; the linker
// keeps one. The environment variable OVRIX_RESOURCES_DIR still comes first
// (platform/foundation/Bundle.hpp).
#ifdef OVRIX_PACKAGE_FOLDER
#define OVRIX_PATH_TEXT(...) #__VA_ARGS__
#define OVRIX_PATH_STRING(...) OVRIX_PATH_TEXT(__VA_ARGS__)
// The paths are taken as written, but the macros the compilers predefine in GNU modes would replace
// a folder named so.
#pragma push_macro("linux")
#pragma push_macro("unix")
#undef linux
#undef unix
extern "C" [[gnu::used, gnu::visibility("default")]] inline const char* ovrix_resources_folder() {
    return OVRIX_PATH_STRING(OVRIX_PACKAGE_FOLDER) "/" OVRIX_PATH_STRING(OVRIX_RESOURCES_FOLDER);
}
#pragma pop_macro("unix")
#pragma pop_macro("linux")
#endif
