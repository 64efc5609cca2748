/*
 * Works out whether a leaf drawn through a transform lands as an upright rectangle of pixels,
 * returning no value when it does not, so a caller needs its ordinary drawing as the fallback.
 */
#include "platform/ui/PixelPlacement.hpp"

#include <cmath>

namespace platform {

std::optional<Rect> PixelPlacement::ofRectangle(const Path& path, const AffineTransform& toPixels) {
    const auto& corners = path.elements();
    if (corners.size() != 5 || corners[0].kind != Path::ElementKind::move || corners[4].kind != Path::ElementKind::close) {
        return std::nullopt;
    }
    const Rect area = path.boundingRect().applying(toPixels);
    for (int k = 0; k < 4; ++k) {
        if (k > 0 && corners[k].kind != Path::ElementKind::line) return std::nullopt;
        Point a = corners[k].points[0].applying(toPixels), b = corners[(k + 1) % 4].points[0].applying(toPixels);
        // Each mapped corner must sit on a corner of the mapped bounds, and each side must keep x
        // or y constant; a rectangle turned by 45 degrees fails here.
        bool onCorner = (std::abs(a.x - area.minX()) < 1e-9 || std::abs(a.x - area.maxX()) < 1e-9) &&
                        (std::abs(a.y - area.minY()) < 1e-9 || std::abs(a.y - area.maxY()) < 1e-9);
        bool alongSide = std::abs(a.x - b.x) < 1e-9 || std::abs(a.y - b.y) < 1e-9;
        if (!onCorner || !alongSide) return std::nullopt;
    }
    return area;
}

std::optional<Rect> PixelPlacement::ofPicture(const DisplayItem& item, const AffineTransform& t) {
    if (t.b != 0 || t.c != 0 || t.a <= 0 || t.d <= 0) return std::nullopt;
    const long width = std::lround(item.rect.width() * t.a);
    const long height = std::lround(item.rect.height() * t.d);
    // A width of 100.4 at scale 2 rounds to 201 pixels; a bitmap already 201 wide and of matching
    // height needs no scaling, so it gives none.
    if (width <= 0 || height <= 0 || (width == item.bitmap.pixelWidth() && height == item.bitmap.pixelHeight())) {
        return std::nullopt;
    }
    return Rect(std::round(item.rect.minX() * t.a + t.tx), std::round(item.rect.minY() * t.d + t.ty), static_cast<double>(width),
                static_cast<double>(height));
}

}  // namespace platform
