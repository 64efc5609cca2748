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
    const bool same = picture ? picture_ && picture_->sharesPixelsWith(*picture) && picture_->scale() == picture->scale()
                              : !picture_;
    if (same) return;
    picture_ = std::move(picture);
    ++version_;
    if (Window* window = this->window()) window->setNeedsDisplay();
}

bool CameraFrameView::isOpaque() const {
    return picture_ && !picture_->isEmpty() && !bounds().isEmpty() && picture_->isOpaque();
}

void CameraFrameView::draw(Canvas& canvas) {
    if (!picture_) return;
    const Rect box = bounds();
    canvas.save();
    canvas.clip(Path::rect(box));
    // Transparent margins (a pose overlay) cost nothing: the canvas draws only what shows.
    canvas.drawImage(*picture_, box, static_cast<long>(picture_->pixelWidth()) * picture_->pixelHeight() > kLargePicturePixels
                                         ? ImageFilter::fast
                                         : ImageFilter::bilinear,
                     ContentMode::aspectFill);
    canvas.restore();
}

}  // namespace ovrix
