#pragma once

#include <optional>

#include "platform/graphics/Geometry.hpp"

namespace platform {

// Where a window of some size in points goes on a screen: at `scale` pixels a point, as many pixels
// as a canvas of that size has, with the frame its window manager adds around it (a title bar, the
// borders) centred in the screen's usable area and wholly inside it. A window that sticks out (its
// title bar above the screen, its buttons below it or under a panel) cannot be used without moving
// it, and without a window manager nothing can move it; the frame counts, for a taller title bar
// would push the last button off the screen.
struct WindowPlacement {
    // What a window manager adds on each side of the window, in pixels ({}: none).
    struct Frame {
        int left;
        int right;
        int top;
        int bottom;
        bool operator==(const Frame&) const = default;
    };

    double scale = 1;
    int x = 0;  // the window's top-left corner, inside its frame, in the screen's pixels
    int y = 0;
    int width = 0;
    int height = 0;
    Frame frame{};

    // The frame's top-left corner: where a window manager is asked to put a window of the default
    // (north-west) gravity.
    int frameX() const { return x - frame.left; }
    int frameY() const { return y - frame.top; }

    // `size` points at `scale` in `area` (pixels), in `frame`; none when that is larger than the area.
    static std::optional<WindowPlacement> at(Size size, double scale, const Rect& area, Frame frame = {});
    // At `scale`, or at the largest scale that fits when that one is smaller (a scale nobody asked
    // for, such as the display's own factor, gives way so the window stays whole); none when not
    // even a hundredth fits.
    static std::optional<WindowPlacement> atMost(Size size, double scale, const Rect& area, Frame frame = {});
    // The largest scale in whole hundredths (a number a person can type back) at which `size`
    // points fit `area` in `frame`; 0 when not even a hundredth does.
    static double largestScaleThatFits(Size size, const Rect& area, Frame frame = {});
};

}  // namespace platform
