/*
 * Resolves the preview switch from two process-wide atomics: an override of 0 or 1 wins, and -1
 * defers to the environment.
 */
#include "platform/foundation/DesignTimePreview.hpp"

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/foundation/ProcessInfo.hpp"

namespace platform {

namespace {

// -1: follow the environment; 0 off; 1 on.
std::atomic<int> overridden{-1};
std::atomic<bool> announced{false};

}  // namespace

bool DesignTimePreview::isOn() {
    const int set = overridden.load();
    const bool on = set >= 0 ? set == 1 : ProcessInfo::environmentValue(kVariable) == "1";
    // The exchange hands false to one caller alone, so simultaneous first calls still print a
    // single line.
    if (on && !announced.exchange(true)) {
        std::fprintf(stderr, "Design-time preview mode: no camera, speech or usage events\n");
    }
    return on;
}

void DesignTimePreview::setOverride(std::optional<bool> on) { overridden.store(on ? (*on ? 1 : 0) : -1); }

}  // namespace platform
