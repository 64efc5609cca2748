#pragma once

#include <optional>
#include <string_view>

namespace platform {

// Design-time preview mode: screens are shown only to be looked at (a preview gallery), so nothing
// real is started: no camera, no speech, no usage events. On when set in code (tests, the gallery),
// else when the process environment holds `kVariable` with the value "1" exactly (read afresh at
// every call). The first call that finds the mode on writes one line to stderr.
class DesignTimePreview {
public:
    static constexpr std::string_view kVariable = "OVRIX_DESIGN_TIME_PREVIEW";

    static bool isOn();
    // Switches the mode on or off whatever the environment says; nullopt follows the environment again.
    // Safe from any thread.
    static void setOverride(std::optional<bool> on);
};

}  // namespace platform
