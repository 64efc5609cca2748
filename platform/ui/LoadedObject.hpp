#pragma once

#include <link.h>

#include <optional>

namespace platform {

// A program or shared library as the dynamic loader has it in this process.
struct LoadedObject {
    // Where its addresses start, and its program headers.
    ElfW(Addr) base = 0;
    const ElfW(Phdr)* headers = nullptr;
    int headerCount = 0;
    // The loader's name for it: the path it was found at, empty for the program.
    const char* name = "";
    bool isProgram = false;

    friend bool operator==(const LoadedObject&, const LoadedObject&) = default;

    // The one whose loaded segments hold `address`, if any.
    static std::optional<LoadedObject> holding(const void* address) noexcept;

    // Keeps it in the process for good: a later dlclose no longer unloads it. The program always
    // stays; false when the loader could not be told.
    bool keepLoaded() const noexcept;
};

}  // namespace platform
