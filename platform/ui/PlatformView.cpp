/*
 * Keeps a tree of views and carries layout, drawing and touches through it. Drawing goes down from
 * a view to its subviews, each step shifting the canvas by the frame's origin, while unhandled
 * touches climb back up with that origin added. Parents own their children through shared pointers
 * and children point back with raw ones, so adding, removing and destroying views must keep both
 * sides in step.
 */
#include "platform/ui/PlatformView.hpp"

#include <algorithm>
#include <typeinfo>

#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/ui/Window.hpp"

namespace platform {

PlatformView::PlatformView(Rect frame) : frame_(frame), layer_(std::make_shared<Layer>()) {
    layer_->owningView_ = this;
    // The layer takes the bounds, not the frame, because render() has already moved the canvas to
    // the frame's origin.
    layer_->setFrame(bounds());
}

PlatformView::~PlatformView() {
    // The layer and the subviews are shared and may outlive this view, so their raw pointers back
    // to it are cleared.
    layer_->owningView_ = nullptr;
    for (auto& child : subviews_) child->superview_ = nullptr;
}

void PlatformView::setFrame(const Rect& frame) {
    Size old = frame_.size;
    frame_ = frame;
    layer_->setFrame(bounds());
    if (old == frame.size) return;
    double dw = frame.size.width - old.width;
    double dh = frame.size.height - old.height;
    // Flexible children take the whole change: if the parent grows from 100 to 130 wide, a child
    // of 40 becomes 70. Their own setFrame() passes the change further down.
    for (auto& child : subviews_) {
        Rect f = child->frame();
        if (contains(child->autoresizingMask, AutoresizingMask::flexibleWidth)) f.size.width += dw;
        if (contains(child->autoresizingMask, AutoresizingMask::flexibleHeight)) f.size.height += dh;
        if (!(f == child->frame())) child->setFrame(f);
    }
    setNeedsLayout();
}

void PlatformView::addSubview(const std::shared_ptr<PlatformView>& view) {
    if (!view || view.get() == this) return;
    // `view` may refer to an element of the old parent's list, which removeFromSuperview() erases;
    // this copy keeps the view alive until it joins the new list.
    auto keep = view;
    view->removeFromSuperview();
    view->superview_ = this;
    subviews_.push_back(std::move(keep));
    setNeedsLayout();
    view->didMoveToSuperview();
}

void PlatformView::removeFromSuperview() {
    PlatformView* parent = superview_;
    if (!parent) return;
    superview_ = nullptr;
    auto& list = parent->subviews_;
    std::shared_ptr<PlatformView> keep;  // the caller may hold the last reference elsewhere; never die mid-erase
    if (auto it = std::find_if(list.begin(), list.end(), [this](const auto& v) { return v.get() == this; }); it != list.end()) {
        keep = *it;
        list.erase(it);
    }
    parent->setNeedsLayout();
    didMoveToSuperview();
}

void PlatformView::bringSubviewToFront(const PlatformView& view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == &view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(std::move(keep));
}

Window* PlatformView::window() {
    PlatformView* view = this;
    while (view) {
        if (auto* w = dynamic_cast<Window*>(view)) return w;
        // The superview wins over the embedding view, which is followed only from the top of a
        // chain of superviews.
        if (view->superview_) {
            view = view->superview_;
        } else {
            auto embedding = view->embeddingView_.lock();
            view = embedding.get();
        }
    }
    return nullptr;
}

void PlatformView::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before the call, so a request made during layoutSubviews() stays set for a later
        // pass.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Iterates over a copy, so a child's layout may add or remove subviews here without breaking
    // the loop.
    auto children = subviews_;
    for (auto& child : children) child->layoutIfNeeded();
}

void PlatformView::render(Canvas& canvas) {
    if (isHidden) return;
    prepareForRender();
    layoutIfNeeded();
    canvas.save();
    canvas.translate(frame_.origin.x, frame_.origin.y);
    if (clipsToBounds) canvas.clip(Path::rect(bounds()));
    if (backgroundColor && backgroundColor->alpha > 0) canvas.fill(Path::rect(bounds()), *backgroundColor);
    draw(canvas);
    // The view's own layer sits at its bounds: draw its content and sublayers in the view's space.
    canvas.save();
    canvas.translate(-layer_->frame().origin.x, -layer_->frame().origin.y);
    layer_->render(canvas);
    canvas.restore();
    auto children = subviews_;
    for (auto& child : children) child->render(canvas);
    canvas.restore();
}

std::uint64_t PlatformView::drawingVersion() const {
    const Layer& ownLayer = *layer_;  // typeid of a plain reference: nothing evaluated for it
    // A subclass of Layer may draw content of its own, so only an exact, empty Layer without a
    // visible background counts as plain.
    const bool plainLayer = typeid(ownLayer) == typeid(Layer) && ownLayer.sublayers().empty() &&
                            !(ownLayer.backgroundColor && ownLayer.backgroundColor->alpha > 0);
    if (isHidden || backgroundColor || !subviews_.empty() || !plainLayer) return 0;
    return contentVersion();
}

bool PlatformView::isAnimating() const {
    if (layer_->isAnimating()) return true;
    return std::any_of(subviews_.begin(), subviews_.end(), [](const auto& v) { return !v->isHidden && v->isAnimating(); });
}

PlatformView* PlatformView::hitTest(Point point) {
    if (isHidden || !isUserInteractionEnabled) return nullptr;
    if (point.x < 0 || point.y < 0 || point.x >= frame_.width() || point.y >= frame_.height()) return nullptr;
    // Goes from the last subview to the first, so the one drawn in front wins. A child reaching
    // outside this view's bounds gets no touches there, since the check above has already
    // returned.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const Rect f = (*it)->frame();
        if (auto* hit = (*it)->hitTest({point.x - f.origin.x, point.y - f.origin.y})) return hit;
    }
    return this;
}

Point PlatformView::originIn(const PlatformView* ancestor) const {
    Point p;
    const PlatformView* v = this;
    while (v && v != ancestor) {
        std::shared_ptr<PlatformView> embedding;
        const PlatformView* next = v->superview_;
        if (!next) {
            embedding = v->embeddingView_.lock();
            next = embedding.get();
        }
        if (!next) break;  // the top (a window): its origin is the screen's
        // The origin is added only after a next view is found, so the topmost view's own is left
        // out: origins of 10 and 5 below a window give 15. An ancestor that is not on the way up
        // gives the same result as null.
        p = p + v->frame_.origin;
        v = next;
    }
    return p;
}

void PlatformView::touchesBegan(Point point) {
    // Adding the origin turns the point into the superview's space: x 5 in a view placed at 20
    // becomes 25.
    if (superview_) superview_->touchesBegan(point + frame_.origin);
}

void PlatformView::touchesMoved(Point point) {
    if (superview_) superview_->touchesMoved(point + frame_.origin);
}

void PlatformView::touchesEnded(Point point) {
    if (superview_) superview_->touchesEnded(point + frame_.origin);
}

void PlatformView::touchesCancelled() {
    if (superview_) superview_->touchesCancelled();
}

}  // namespace platform
