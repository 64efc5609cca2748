#include "ui/Components/Camera/CameraFrame.hpp"

#include "platform/graphics/Canvas.hpp"
#include "platform/ui/Window.hpp"

namespace ovrix {

using namespace platform;

namespace {

// Above this many pixels (a camera frame) the picture is scaled with the fast filter, as the view
// runtime does for its own pictures: one pass, at the camera's frame rate.
constexpr long kLargePicturePixels = 500'000;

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
    if (Window* window = this->window()) window->setNeedsDisplay();
}

void CameraFrameView::draw(Canvas& canvas) {
    if (!picture_ || picture_->isEmpty()) return;
    const Rect box = bounds();
    const long pixels = static_cast<long>(picture_->pixelWidth()) * picture_->pixelHeight();
    canvas.save();
    canvas.clip(Path::rect(box));
    canvas.drawImage(*picture_, box, pixels > kLargePicturePixels ? ImageFilter::fast : ImageFilter::bilinear,
                     ContentMode::aspectFill);
    canvas.restore();
}

}  // namespace ovrix
