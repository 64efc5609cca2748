#pragma once

// The package's headers are C++20. pkg-config's flags name no standard, which would come after the
// host's own and undo a newer one: a host compiled in an older standard is told here instead, before
// the first construct of C++20 it would stumble on.
#if __cplusplus < 202002L
#error "OvrixKit needs C++20 or newer: compile with -std=c++20 (or a later standard)"
#endif

// What the package's shared libraries export. The build hides every other symbol
// (-fvisibility=hidden, -fvisibility-inlines-hidden), so the libraries' internals and the template
// instances they use stay inside; a host links what the installed headers declare and nothing else.
// Marked: classes with members defined in a library (their vtables and type_info with them), free
// functions, and class templates of which a library provides instances (an instance is exported
// when its arguments are). Errors a host may catch are among them. Static builds ignore it.
#define OVRIX_API __attribute__((visibility("default")))

// Whatever a host includes of the library, its build's name for the resources comes with it.
#include "platform/foundation/ProgramResourcesFolder.hpp"
