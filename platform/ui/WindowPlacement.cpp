#include "platform/ui/WindowPlacement.hpp"

#include <cmath>

#include "platform/graphics/Canvas.hpp"

namespace platform {

std::optional<WindowPlacement> WindowPlacement::at(Size size, double scale, const Rect& area) {
    // Far larger than the area: not worth counting its pixels (nor is a count beyond any canvas).
    if (!(scale > 0) || !(size.width * scale <= area.width() + 1) || !(size.height * scale <= area.height() + 1)) {
        return std::nullopt;
    }
    const auto [width, height] = Canvas::pixelSizeOf(size, scale);
    if (width > area.width() || height > area.height()) return std::nullopt;
    return WindowPlacement{
        .scale = scale,
        .x = static_cast<int>(area.minX() + std::floor((area.width() - width) / 2)),
        .y = static_cast<int>(area.minY() + std::floor((area.height() - height) / 2)),
        .width = width,
        .height = height,
    };
}

std::optional<WindowPlacement> WindowPlacement::atMost(Size size, double scale, const Rect& area) {
    if (auto placement = at(size, scale, area)) return placement;
    const double largest = largestScaleThatFits(size, area);
    if (!(largest > 0) || largest > scale) return std::nullopt;
    return at(size, largest, area);
}

double WindowPlacement::largestScaleThatFits(Size size, const Rect& area) {
    const double bound = std::min(area.width() / size.width, area.height() / size.height);
    if (!(bound >= 0.01) || !std::isfinite(bound)) return 0;
    // Pixels are whole: the bound itself may be a pixel too many.
    for (double hundredths = std::floor(bound * 100); hundredths > 0; --hundredths) {
        if (at(size, hundredths / 100, area)) return hundredths / 100;
    }
    return 0;
}

}  // namespace platform
