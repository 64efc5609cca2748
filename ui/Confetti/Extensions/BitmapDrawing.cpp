/*
 * Draws bitmaps into fresh canvases at the main screen's scale, to tint them or change their size.
 * The two one-dimension resizers only compute a target size and leave the drawing to resize. Sizes
 * are checked before a canvas is made, so a bad one never reaches it.
 */
#include "ui/Confetti/Extensions/BitmapDrawing.hpp"

#include <cmath>

#include "platform/graphics/Canvas.hpp"
#include "platform/ui/Screen.hpp"

namespace ovrix {

namespace {

// NaN already fails the > tests; isfinite is there for infinity, which passes them.
bool drawable(platform::Size size) {
    return size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height);
}

// A renderer of `size` points at the screen's scale, as the platform's image renderer makes one.
platform::Canvas rendererOfSize(platform::Size size) {
    return platform::Canvas::ofSize(size, platform::Screen::main().scale());
}

}  // namespace

platform::Bitmap colored(const platform::Bitmap& image, const platform::Color& color) {
    if (image.isEmpty() || !drawable(image.size())) return {};
    const platform::Rect all{{}, image.size()};
    platform::Canvas canvas = rendererOfSize(image.size());
    canvas.drawImage(image, all);
    // Set only after the image is drawn: source-atop keeps the alpha already there, so on a still
    // transparent canvas the fill would leave nothing.
    canvas.setBlendMode(platform::BlendMode::sourceAtop);
    canvas.fill(platform::Path::rect(all), color);
    return canvas.makeBitmap();
}

platform::Bitmap resizeNewWidth(const platform::Bitmap& image, double newWidth) {
    const platform::Size size = image.size();
    // 200 × 100 to 50 wide gives scale 0.25, so 50 × 25.
    const double scale = newWidth / size.width;
    return resize(image, {size.width * scale, size.height * scale});
}

platform::Bitmap resizeNewHeight(const platform::Bitmap& image, double newHeight) {
    const platform::Size size = image.size();
    const double scale = newHeight / size.height;
    return resize(image, {size.width * scale, newHeight});
}

platform::Bitmap resize(const platform::Bitmap& image, platform::Size targetSize) {
    if (image.isEmpty() || !drawable(targetSize)) return {};
    platform::Canvas canvas = rendererOfSize(targetSize);
    canvas.drawImage(image, {{}, targetSize});
    return canvas.makeBitmap();
}

}  // namespace ovrix
