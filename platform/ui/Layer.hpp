#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/graphics/Geometry.hpp"

namespace platform {

class Canvas;
class PlatformView;

// A retained drawing layer of a classic view. Sublayers are drawn after the layer's own content, in
// order, in the layer's coordinate space (origin at its frame's top-left).
class OVRIX_API Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    virtual ~Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    Rect frame() const { return frame_; }
    void setFrame(const Rect& frame) { frame_ = frame; }
    Rect bounds() const { return {Point{}, frame_.size}; }

    std::optional<Color> backgroundColor;
    bool isHidden = false;

    // Takes the layer from its old superlayer. The owning view lays itself out again.
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void removeFromSuperlayer();
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    Layer* superlayer() const { return superlayer_; }

    // Draws the layer and its sublayers; the canvas is in the superlayer's space.
    void render(Canvas& canvas);
    // True while the layer's look changes with time without anything being set (particles in flight).
    virtual bool isAnimating() const;

protected:
    // The layer's own content, in its own space.
    virtual void drawContent(Canvas&) {}

private:
    friend class PlatformView;
    Rect frame_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    Layer* superlayer_ = nullptr;
    PlatformView* owningView_ = nullptr;  // set for a view's own layer, which the view owns
};

}  // namespace platform
