#pragma once

#include <memory>
#include <optional>

#include "platform/combine/AnyCancellable.hpp"
#include "platform/combine/AnyPublisher.hpp"
#include "platform/combine/PublisherIdentity.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/ui/PlatformView.hpp"
#include "platform/ui/ViewRepresentable.hpp"

namespace ovrix {

// Shows the latest picture a publisher gives, as delivered (no rotation or mirroring of its own),
// scaled to fill the view with its aspect ratio kept and cut equally on both sides. Each new picture
// replaces the one shown and asks the window for a frame: nothing else is built again. The same
// picture published again changes nothing and asks for nothing. Draws nothing before the first
// picture. Main thread only: the pictures must be published there.
class CameraFrameView : public platform::PlatformView {
public:
    CameraFrameView();

    // Follows `pictures` from now on (a new source only: the same publisher keeps its subscription).
    void show(const platform::AnyPublisher<std::optional<platform::Bitmap>>& pictures);
    const std::optional<platform::Bitmap>& picture() const { return picture_; }
    // An opaque picture fills the view whole.
    bool isOpaque() const override;

protected:
    void draw(platform::Canvas& canvas) override;
    // A new number with each new picture: frames showing the same picture draw it once.
    std::uint64_t contentVersion() const override { return version_; }

private:
    void setPicture(std::optional<platform::Bitmap> picture);

    std::optional<platform::PublisherIdentity> source_;
    platform::AnyCancellable subscription_;
    std::optional<platform::Bitmap> picture_;
    std::uint64_t version_ = 1;
};

// A camera picture in a view tree: a CameraFrameView following `pictures`, filling the space offered.
struct CameraFrame : platform::ViewRepresentable<CameraFrame, CameraFrameView> {
    explicit CameraFrame(platform::AnyPublisher<std::optional<platform::Bitmap>> pictures) : pictures(std::move(pictures)) {}

    std::shared_ptr<CameraFrameView> makeView(Context&) const { return std::make_shared<CameraFrameView>(); }
    void updateView(CameraFrameView& view, Context&) const { view.show(pictures); }

    platform::AnyPublisher<std::optional<platform::Bitmap>> pictures;
};

}  // namespace ovrix
