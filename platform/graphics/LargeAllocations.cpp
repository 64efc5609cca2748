/*
 * Decides once per process whether glibc's malloc thresholds are set from here. keepFreedForReuse
 * asks setByEnvironment first, so settings given to the process from outside win over the
 * compiled-in ones.
 */
#include "platform/graphics/LargeAllocations.hpp"

#include <unistd.h>

#include <mutex>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

bool LargeAllocations::setByEnvironment(const char* const* environment) {
    if (!environment) return false;
    for (const char* const* entry = environment; *entry; ++entry) {
        const std::string_view variable(*entry);
        // GLIBC_TUNABLES can carry settings for other parts of glibc, so its presence alone does
        // not count: a value with only "glibc.cpu." entries still lets the thresholds be applied.
        if (variable.starts_with("GLIBC_TUNABLES=") && variable.find("glibc.malloc.") != std::string_view::npos) return true;
        for (std::string_view own : {"MALLOC_MMAP_THRESHOLD_=", "MALLOC_TRIM_THRESHOLD_=", "MALLOC_TOP_PAD_=", "MALLOC_MMAP_MAX_="}) {
            if (variable.starts_with(own)) return true;
        }
    }
    return false;
}

void LargeAllocations::keepFreedForReuse() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        if (setByEnvironment(environ)) return;
        // Both at once: setting either turns off glibc's own moving of the thresholds.
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(kFromHeapBelow));
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFree));
#endif
    });
}

}  // namespace platform
