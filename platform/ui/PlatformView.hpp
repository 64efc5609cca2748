#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/Color.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/Layer.hpp"

namespace platform {

class Canvas;
class Window;

// How a view follows a change of its superview's size.
enum class AutoresizingMask : unsigned {
    none = 0,
    flexibleWidth = 1,
    flexibleHeight = 2,
};
constexpr AutoresizingMask operator|(AutoresizingMask a, AutoresizingMask b) {
    return static_cast<AutoresizingMask>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool contains(AutoresizingMask set, AutoresizingMask flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

// The classic, retained view: a frame in its superview, subviews drawn back to front over its own
// content and layers, and a layout pass (`layoutSubviews`) run before drawing when asked for.
// Held by `shared_ptr`; a superview holds its subviews, a subview knows its superview by pointer.
class OVRIX_API PlatformView : public std::enable_shared_from_this<PlatformView> {
public:
    explicit PlatformView(Rect frame = {});
    virtual ~PlatformView();
    PlatformView(const PlatformView&) = delete;
    PlatformView& operator=(const PlatformView&) = delete;

    Rect frame() const { return frame_; }
    // A new size resizes flexible subviews by the same amount and asks for layout.
    void setFrame(const Rect& frame);
    Rect bounds() const { return {Point{}, frame_.size}; }
    // How far a running animation has moved the view from where it rests (a page turning or being
    // dragged): what it draws is the same, moved, so it may be drawn from a picture of it at rest.
    Size movedFromRest() const { return movedFromRest_; }
    void setMovedFromRest(Size moved) { movedFromRest_ = moved; }

    Layer& layer() { return *layer_; }
    std::optional<Color> backgroundColor;
    bool isUserInteractionEnabled = true;
    bool isHidden = false;
    bool clipsToBounds = false;
    AutoresizingMask autoresizingMask = AutoresizingMask::none;

    // Re-parents: the view leaves its old superview first. Adding it again moves it to the front.
    void addSubview(const std::shared_ptr<PlatformView>& view);
    void removeFromSuperview();
    void bringSubviewToFront(const PlatformView& view);
    const std::vector<std::shared_ptr<PlatformView>>& subviews() const { return subviews_; }
    PlatformView* superview() const { return superview_; }
    // The window this view is in: through its superviews, or through the view that embeds it in a
    // declarative tree. Null when it is in none.
    Window* window();
    // Set on a view that a declarative tree shows, so it finds its window through the hosting view.
    void setEmbeddingView(std::weak_ptr<PlatformView> view) { embeddingView_ = std::move(view); }
    bool hasEmbeddingView() const { return !embeddingView_.expired(); }

    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    // Runs layoutSubviews here and below where it was asked for.
    void layoutIfNeeded();

    // Draws the view and its subviews; the canvas is in the superview's space.
    void render(Canvas& canvas);
    // True while something in this view changes with time by itself (frames must keep coming).
    virtual bool isAnimating() const;
    // True when the view paints every pixel of its bounds opaquely, so what lies under it does not
    // show and need not be drawn.
    virtual bool isOpaque() const { return false; }
    // A number that changes whenever what the view draws changes, for a view that can tell: it then
    // draws only within its bounds, the same while the number and (when readsBackdrop()) what lies
    // under it are. 0 when it cannot tell (or has a background, subviews, layer content, or is
    // hidden): it is taken to change every frame.
    std::uint64_t drawingVersion() const;
    // True when what the view draws depends on the pixels drawn under it (a blur of its backdrop).
    virtual bool readsBackdrop() const { return false; }
    // Whether what the view would draw now differs from what it drew last; a view that cannot tell
    // says it does. Asked by its window before a frame (see Window::setNeedsDisplayIfDrawingChanged).
    virtual bool drawingChanged() { return true; }

    // The deepest visible, interactive view at `point` (in this view's space), or null.
    virtual PlatformView* hitTest(Point point);
    // This view's origin in the space of `ancestor` (the window when null), through superviews and
    // the views that embed bridged views.
    Point originIn(const PlatformView* ancestor = nullptr) const;

    // Touches in this view's space. A mouse is one touch. A view that does not handle them passes
    // them on to its superview, as the phone's responder chain does.
    virtual void touchesBegan(Point point);
    virtual void touchesMoved(Point point);
    virtual void touchesEnded(Point point);
    virtual void touchesCancelled();

protected:
    // Called after the view has joined a superview or left the one it had.
    virtual void didMoveToSuperview() {}
    virtual void layoutSubviews() {}
    // Called before each drawing, before layout: views whose look follows the clock update here.
    virtual void prepareForRender() {}
    // The view's own content, in its own space, over its background and under its layer's sublayers.
    virtual void draw(Canvas&) {}
    // The number drawingVersion() gives for the view's own drawing (draw()); 0: it cannot tell.
    virtual std::uint64_t contentVersion() const { return 0; }

private:
    Rect frame_;
    Size movedFromRest_;
    std::shared_ptr<Layer> layer_;
    std::vector<std::shared_ptr<PlatformView>> subviews_;
    PlatformView* superview_ = nullptr;
    std::weak_ptr<PlatformView> embeddingView_;
    bool needsLayout_ = true;
};

}  // namespace platform
