#include "ui/Components/Camera/CameraFrame.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/Canvas.hpp"
#include "platform/ui/Window.hpp"

namespace ovrix {

using namespace platform;

namespace {

// Above this many pixels (a camera frame) the picture is scaled with the fast filter, as the view
// runtime does for its own pictures: one pass, at the camera's frame rate.
constexpr long kLargePicturePixels = 500'000;

// Whether any of `width` premultiplied pixels shows: a transparent one is all zero bytes.
bool rowShows(const std::uint8_t* row, int width) {
    const std::size_t bytes = static_cast<std::size_t>(width) * 4;
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + i, 8);
        if (word != 0) return true;
    }
    for (; i < bytes; ++i) {
        if (row[i] != 0) return true;
    }
    return false;
}

}  // namespace

CameraFrameView::CameraFrameView() { isUserInteractionEnabled = false; }

void CameraFrameView::show(const AnyPublisher<std::optional<Bitmap>>& pictures) {
    if (source_ && *source_ == pictures.identity()) return;
    source_ = pictures.identity();
    std::weak_ptr<PlatformView> weak = weak_from_this();
    subscription_ = pictures.sink([weak](const std::optional<Bitmap>& picture) {
        if (auto view = weak.lock()) static_cast<CameraFrameView&>(*view).setPicture(picture);
    });
}

void CameraFrameView::setPicture(std::optional<Bitmap> picture) {
    picture_ = std::move(picture);
    shown_ = picture_ ? shownPixels(*picture_) : Shown{};
    if (Window* window = this->window()) window->setNeedsDisplay();
}

CameraFrameView::Shown CameraFrameView::shownPixels(const Bitmap& picture) {
    const int width = picture.pixelWidth();
    const int height = picture.pixelHeight();
    if (picture.isOpaque()) return {0, 0, width, height};
    const std::uint8_t* pixels = picture.data();
    const std::size_t stride = picture.bytesPerRow();
    int top = 0, bottom = height;
    while (top < height && !rowShows(pixels + top * stride, width)) ++top;
    while (bottom > top && !rowShows(pixels + (bottom - 1) * stride, width)) --bottom;
    if (top == bottom) return {};
    // The rows between laid over one another: a column shows where any of its pixels does.
    columns_.assign(static_cast<std::size_t>(width), 0);
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = pixels + y * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + 4 * x, 4);
            columns_[x] |= pixel;
        }
    }
    int left = 0, right = width;
    while (columns_[left] == 0) ++left;
    while (columns_[right - 1] == 0) --right;
    return {left, top, right, bottom};
}

bool CameraFrameView::isOpaque() const {
    return picture_ && !shown_.isEmpty() && !bounds().isEmpty() && picture_->isOpaque();
}

void CameraFrameView::draw(Canvas& canvas) {
    if (!picture_ || shown_.isEmpty()) return;
    const Rect box = bounds();
    const double width = picture_->pixelWidth();
    const double height = picture_->pixelHeight();
    canvas.save();
    canvas.clip(Path::rect(box));
    if (shown_.right - shown_.left < width || shown_.bottom - shown_.top < height) {
        // Where the shown pixels land, one picture pixel (what a filter reaches) and one device pixel
        // wider all round: outside it every sample is transparent.
        const double scale = std::max(box.width() / width, box.height() / height);
        const Point origin{box.midX() - width * scale / 2, box.midY() - height * scale / 2};
        const double device = 1 / std::max(canvas.scale(), 1e-9);
        Rect reach{origin.x + (shown_.left - 1) * scale - device, origin.y + (shown_.top - 1) * scale - device,
                   (shown_.right - shown_.left + 2) * scale + 2 * device, (shown_.bottom - shown_.top + 2) * scale + 2 * device};
        // On whole device pixels the clip is a plain region: no coverage mask for the picture's draw.
        const AffineTransform toPixels = canvas.transformToPixels();
        if (toPixels.b == 0 && toPixels.c == 0) {
            if (auto back = toPixels.inverted()) {
                const Rect pixels = reach.applying(toPixels);
                const double x0 = std::floor(pixels.minX()), y0 = std::floor(pixels.minY());
                reach = Rect(x0, y0, std::ceil(pixels.maxX()) - x0, std::ceil(pixels.maxY()) - y0).applying(*back);
            }
        }
        canvas.clip(Path::rect(reach));
    }
    canvas.drawImage(*picture_, box, width * height > kLargePicturePixels ? ImageFilter::fast : ImageFilter::bilinear,
                     ContentMode::aspectFill);
    canvas.restore();
}

}  // namespace ovrix
