#include "platform/ui/WindowPlacement.hpp"

#include <cmath>

#include "platform/graphics/Canvas.hpp"

namespace platform {

namespace {

// The area left for the window inside its frame; empty when the frame alone fills it.
Size roomIn(const Rect& area, WindowPlacement::Frame frame) {
    return {std::max(0.0, area.width() - frame.left - frame.right), std::max(0.0, area.height() - frame.top - frame.bottom)};
}

}  // namespace

std::optional<WindowPlacement> WindowPlacement::at(Size size, double scale, const Rect& area, Frame frame) {
    const Size room = roomIn(area, frame);
    // Far larger than the area: not worth counting its pixels (nor is a count beyond any canvas).
    if (!(scale > 0) || !(size.width * scale <= room.width + 1) || !(size.height * scale <= room.height + 1)) {
        return std::nullopt;
    }
    const auto [width, height] = Canvas::pixelSizeOf(size, scale);
    if (width > room.width || height > room.height) return std::nullopt;
    // The frame is centred, and the window sits in it.
    const int frameX = static_cast<int>(area.minX() + std::floor((room.width - width) / 2));
    const int frameY = static_cast<int>(area.minY() + std::floor((room.height - height) / 2));
    return WindowPlacement{
        .scale = scale,
        .x = frameX + frame.left,
        .y = frameY + frame.top,
        .width = width,
        .height = height,
        .frame = frame,
    };
}

std::optional<WindowPlacement> WindowPlacement::atMost(Size size, double scale, const Rect& area, Frame frame) {
    if (auto placement = at(size, scale, area, frame)) return placement;
    const double largest = largestScaleThatFits(size, area, frame);
    if (!(largest > 0) || largest > scale) return std::nullopt;
    return at(size, largest, area, frame);
}

double WindowPlacement::largestScaleThatFits(Size size, const Rect& area, Frame frame) {
    const Size room = roomIn(area, frame);
    const double bound = std::min(room.width / size.width, room.height / size.height);
    if (!(bound >= 0.01) || !std::isfinite(bound)) return 0;
    // Pixels are whole: the bound itself may be a pixel too many.
    for (double hundredths = std::floor(bound * 100); hundredths > 0; --hundredths) {
        if (at(size, hundredths / 100, area, frame)) return hundredths / 100;
    }
    return 0;
}

}  // namespace platform
