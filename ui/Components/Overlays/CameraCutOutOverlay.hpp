#pragma once

#include "platform/ui/Environment.hpp"
#include "platform/ui/View.hpp"
#include "ui/Components/Overlays/CutoutColor.hpp"
#include "ui/Theme/ThemeEnvironment.hpp"

namespace ovrix {

// The veil of the positioning step. It takes the space offered, reaches down over the bottom safe
// area, and tints it (and every safe area) with the theme's primary icon colour at 0.25 (`black`),
// or its success or error colour at 0.95 with white stripes slanting up (`green`) or down (`red`) to
// the right; a rounded window (radius 18) 20 points inside the top and sides and 50 points above the
// bottom stays clear. The window is erased inside the overlay's own group, so what lies beneath
// shows through it unchanged.
struct CameraCutOutOverlay : platform::View<CameraCutOutOverlay> {
    explicit CameraCutOutOverlay(CutoutColor color) : color(color) {}

    platform::AnyView body() const override;

    platform::Environment<OvrixThemeConfiguration> theme;
    CutoutColor color;
};

struct CameraCutOutOverlay_Previews {
    // The overlay in `color` over white that fills the screen; shown as "Black", "Red" and "Green".
    static platform::AnyView previews(CutoutColor color);
};

}  // namespace ovrix
