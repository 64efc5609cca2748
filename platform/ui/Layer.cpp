/*
 * Keeps a tree of layers and draws it, parent before children. A parent shares ownership of its
 * sublayers, while a child points back with a plain pointer, so adding and removing must change
 * both sides together.
 */
#include "platform/ui/Layer.hpp"

#include <algorithm>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/ui/PlatformView.hpp"

namespace platform {

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    if (!layer || layer.get() == this) return;
    // The argument may be a reference into the old parent's list, or the last owner may be that
    // list; this copy keeps the layer alive through the removal.
    auto keep = layer;
    layer->removeFromSuperlayer();
    layer->superlayer_ = this;
    sublayers_.push_back(std::move(keep));
    // The classic platform lays a view out again after a sublayer is added.
    if (owningView_) owningView_->setNeedsLayout();
}

void Layer::removeFromSuperlayer() {
    Layer* parent = superlayer_;
    if (!parent) return;
    superlayer_ = nullptr;
    auto& list = parent->sublayers_;
    // Erasing may release the last owner and destroy this layer, so no member is used afterwards.
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; }), list.end());
}

void Layer::render(Canvas& canvas) {
    if (isHidden) return;
    canvas.save();
    canvas.translate(frame_.origin.x, frame_.origin.y);
    if (backgroundColor && backgroundColor->alpha > 0) canvas.fill(Path::rect(bounds()), *backgroundColor);
    drawContent(canvas);
    auto children = sublayers_;  // drawing must not be disturbed by a layer removing itself
    for (auto& child : children) child->render(canvas);
    canvas.restore();
}

bool Layer::isAnimating() const {
    return std::any_of(sublayers_.begin(), sublayers_.end(), [](const auto& l) { return l->isAnimating(); });
}

}  // namespace platform
