#include "ui/Components/Overlays/ViewFinderShape.hpp"

namespace ovrix {

platform::Path ViewFinderShape::path(const platform::Rect& rect) const {
    const double w = rect.width();
    const double h = rect.height();
    const double a = kArm;
    // Each arm a subpath of its own, so only the line cap shapes a corner.
    const platform::Point arms[8][2] = {
        {{0, 0}, {0, a}},     {{0, 0}, {a, 0}},      // top left
        {{w, 0}, {w, a}},     {{w - a, 0}, {w, 0}},  // top right
        {{0, h}, {0, h - a}}, {{0, h}, {a, h}},      // bottom left
        {{w, h}, {w, h - a}}, {{w - a, h}, {w, h}},  // bottom right
    };
    platform::Path path;
    for (const auto& arm : arms) {
        path.moveTo(arm[0]);
        path.addLineTo(arm[1]);
    }
    return path;
}

}  // namespace ovrix
