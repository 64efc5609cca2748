#pragma once

#include "platform/graphics/Geometry.hpp"

namespace platform {

// The device's screen. Its bounds are the phone's portrait size in points unless a host sets them
// (the window host sets its window's size).
class Screen {
public:
    static Screen& main();
    Rect bounds() const { return bounds_; }
    double scale() const { return scale_; }
    void setBounds(const Rect& bounds) { bounds_ = bounds; }
    void setScale(double scale) { scale_ = scale; }

private:
    Screen() = default;
    Rect bounds_{0, 0, 390, 844};
    double scale_ = 3;
};

}  // namespace platform
