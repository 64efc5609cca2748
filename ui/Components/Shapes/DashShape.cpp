/*
 * Lays hatch stripes as a row of rectangles in one path and previews them over a rounded bar.
 * Sizes are checked before any number is converted, so unusable input ends in an empty path and a
 * huge count is capped.
 */
#include "ui/Components/Shapes/DashShape.hpp"

#include <cmath>

#include "platform/ui/Stacks.hpp"
#include "ui/Theme/ColorTokens.hpp"

namespace ovrix {

platform::Path DashShape::path(const platform::Rect& rect) const {
    const double s = spacing;
    const double w = rect.width();
    const double h = rect.height();
    platform::Path path;
    // The negated comparisons are true for NaN as well, so a NaN spacing or size ends here.
    if (!(s > 0) || !std::isfinite(s) || !(w >= 0) || !std::isfinite(w) || !(h >= 0) || !std::isfinite(h)) return path;
    // A width of 100 with a spacing of 12 gives 8.33, cut to 8 and so 9 stripes; the last runs
    // from 2 × 8 × 12 = 192 to 204.
    const double ratio = std::trunc(w / s);
    // Two finite numbers can still overflow when divided, as with a very small spacing.
    if (!std::isfinite(ratio)) return path;
    // Checked before any conversion: the ratio may be far beyond what an integer holds.
    const std::size_t stripes = ratio >= static_cast<double>(kMaximumStripes) ? kMaximumStripes : static_cast<std::size_t>(ratio) + 1;
    for (std::size_t i = 0; i < stripes; ++i) {
        const double left = 2.0 * static_cast<double>(i) * s;
        const double right = (2.0 * static_cast<double>(i) + 1) * s;
        // The left edge is not drawn: filling closes each subpath by itself, but a stroke would
        // leave that side open.
        path.moveTo({left, 0});
        path.addLineTo({right, 0});
        path.addLineTo({right, h});
        path.addLineTo({left, h});
    }
    return path;
}

platform::AnyView DashShape_Previews::previews() {
    using namespace platform;
    const Color& green = ColorTokens::ovrixGreen();
    AnyView bar = RoundedRectangle(8).fill(green).overlay(RoundedRectangle(8).stroke(green, 2)).frame(std::nullopt, 200.0);
    // The mask comes after the rotation, so it stays upright and cuts the turned stripes to the
    // bar's height of 200.
    AnyView stripes = DashShape(12)
                          .frame(std::nullopt, 500.0)
                          .foregroundColor(ColorTokens::ovrixYellow().opacity(0.25))
                          .opacity(0.5)
                          .rotationEffect(Angle::degrees(45))
                          .mask(RoundedRectangle(8).frame(std::nullopt, 200.0));
    return ZStack({bar, stripes}).padding();
}

}  // namespace ovrix
