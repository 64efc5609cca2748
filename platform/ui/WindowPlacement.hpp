#pragma once

#include <optional>

#include "platform/graphics/Geometry.hpp"

namespace platform {

// Where a window of some size in points goes on a screen: at `scale` pixels a point, as many pixels
// as a canvas of that size has, centred in the screen's usable area and wholly inside it. A window
// that sticks out (its title bar above the screen, its buttons below) cannot be used without a
// window manager to move it.
struct WindowPlacement {
    double scale = 1;
    int x = 0;  // the top-left corner, in the screen's pixels
    int y = 0;
    int width = 0;
    int height = 0;

    // `size` points at `scale` in `area` (pixels); none when it is larger than the area.
    static std::optional<WindowPlacement> at(Size size, double scale, const Rect& area);
    // At `scale`, or at the largest scale that fits when that one is smaller (a scale nobody asked
    // for, such as the display's own factor, gives way so the window stays whole); none when not
    // even a hundredth fits.
    static std::optional<WindowPlacement> atMost(Size size, double scale, const Rect& area);
    // The largest scale in whole hundredths (a number a person can type back) at which `size`
    // points fit `area`; 0 when not even a hundredth does.
    static double largestScaleThatFits(Size size, const Rect& area);
};

}  // namespace platform
