#include "platform/ui/HostingController.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/graphics/Canvas.hpp"
#include "platform/ui/DisplayListDiff.hpp"
#include "platform/ui/RepresentableContext.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"

namespace platform {

HostingView::HostingView(AnyView root, Rect frame) : PlatformView(frame), host_(std::move(root), frame.size) {}

void HostingView::setRootView(AnyView root) {
    host_.setRootView(std::move(root));
    if (auto* w = window()) w->setNeedsDisplay();
}

void HostingView::setEnvironment(EnvironmentValues environment) {
    environment_ = std::move(environment);
    if (attached_) host_.setEnvironment(environment_.setting<EmbeddingViewKey>(weak_from_this()));
}

void HostingView::attach() {
    if (attached_) return;
    attached_ = true;
    std::weak_ptr<PlatformView> self = weak_from_this();
    host_.setEnvironment(environment_.setting<EmbeddingViewKey>(self));
    host_.graph().setUpdateRequestHandler([self] {
        if (auto view = self.lock()) static_cast<HostingView&>(*view).treeChanged();
    });
}

void HostingView::treeChanged() {
    lastHit_.reset();
    if (auto* w = window()) w->setNeedsDisplayIfDrawingChanged(weak_from_this());
}

bool HostingView::drawingChanged() {
    // A tree that draws what is on screen needs no frame (a running animation asks for its own).
    return !drawn_ || !sameDrawing(host_.record(), *drawn_);
}

void HostingView::prepareForRender() {
    attach();
    setNeedsLayout();  // the safe area follows where the view sits in its window
}

void HostingView::layoutSubviews() {
    EdgeInsets safe;
    if (Window* w = window()) {
        Point o = originIn(w);
        Rect b = bounds();
        const EdgeInsets& ws = w->safeAreaInsets;
        Size ww = w->bounds().size;
        // An edge's inset reaches to the inner side of the window's unsafe strip there, when the view
        // overlaps that strip; a view reaching past an edge without a strip (a page sliding in from
        // the side) gets nothing there.
        const double top = o.y, bottom = o.y + b.height(), left = o.x, right = o.x + b.width();
        const bool acrossX = left < ww.width && right > 0;
        const bool acrossY = top < ww.height && bottom > 0;
        auto inset = [](double strip, bool overlaps, double depth) { return strip > 0 && overlaps ? depth : 0.0; };
        safe.top = inset(ws.top, acrossX && top < ws.top && bottom > 0, ws.top - top);
        safe.leading = inset(ws.leading, acrossY && left < ws.leading && right > 0, ws.leading - left);
        safe.bottom = inset(ws.bottom, acrossX && bottom > ww.height - ws.bottom && top < ww.height, bottom - (ww.height - ws.bottom));
        safe.trailing = inset(ws.trailing, acrossY && right > ww.width - ws.trailing && left < ww.width, right - (ww.width - ws.trailing));
    }
    if (!(host_.graph().size() == frame().size) || !(host_.graph().safeArea() == safe)) host_.setSize(frame().size, safe);
}

void HostingView::draw(Canvas& canvas) {
    const DisplayList& list = host_.record();
    if (movedFromRest() == Size{}) {
        renderer_.render(list, canvas);
    } else {
        renderer_.renderMoved(list, movedFromRest(), this, canvas);
    }
    drawn_ = list;
}

void HostingView::didMoveToSuperview() {
    // Off the screen, nothing is composited from a picture; a page turned away may stay alive.
    if (!superview()) renderer_.letGoOfPictures();
}

void HostingView::addEmbeddedView(std::weak_ptr<PlatformView> view) {
    std::erase_if(embedded_, [](const auto& v) { return v.expired(); });
    embedded_.push_back(std::move(view));
}

bool HostingView::isAnimating() const {
    if (PlatformView::isAnimating()) return true;
    for (const auto& weak : embedded_) {
        if (auto view = weak.lock(); view && view->isAnimating()) return true;
    }
    auto& graph = const_cast<HostingView*>(this)->host_.graph();
    return graph.isAnimating() || graph.needsUpdate();
}

PlatformView* HostingView::hitTest(Point point) {
    lastHit_.reset();
    if (PlatformView* inner = PlatformView::hitTest(point); inner && inner != this) return inner;
    if (isHidden || !isUserInteractionEnabled) return nullptr;
    Node* hit = host_.hitTest(point);
    if (!hit) return nullptr;
    lastHit_ = LastHit{point, Clock::current()->now(), hit->token()};
    // A bridged view takes the touches that land on it (in layout geometry).
    if (const auto* bridged = dynamic_cast<const BridgedPrimitive*>(hit->primitive())) {
        if (auto view = bridged->bridgedView(*hit)) {
            const Rect f = view->frame();
            if (PlatformView* inner = view->hitTest({point.x - f.origin.x, point.y - f.origin.y})) return inner;
        }
    }
    return this;
}

// The hosted tree takes the touch; the superview sees it too (a pager under a hosted page swipes).
void HostingView::touchesBegan(Point point) {
    attach();
    if (Node* hit = lastHitAt(point)) {
        host_.touchDown(point, hit);
    } else {
        host_.touchDown(point);
    }
    PlatformView::touchesBegan(point);
}

Node* HostingView::lastHitAt(Point point) {
    const auto last = std::exchange(lastHit_, std::nullopt);
    if (!last || host_.graph().needsUpdate() || !(last->time == Clock::current()->now())) return nullptr;
    // The window measures the touch from this view's origin, the hit test through each frame on the
    // way: the same point but for rounding.
    constexpr double rounding = 1e-6;
    if (std::abs(last->point.x - point.x) > rounding || std::abs(last->point.y - point.y) > rounding) return nullptr;
    const auto token = last->node.lock();
    return token ? token->node : nullptr;
}

void HostingView::touchesMoved(Point point) {
    host_.touchMove(point);
    PlatformView::touchesMoved(point);
}

void HostingView::touchesEnded(Point point) {
    host_.touchUp(point);
    PlatformView::touchesEnded(point);
    if (auto* w = window()) w->setNeedsDisplay();
}

void HostingView::touchesCancelled() {
    host_.touchCancel();
    PlatformView::touchesCancelled();
}

HostingController::HostingController(AnyView rootView) : rootView_(std::move(rootView)) {}

void HostingController::setRootView(AnyView rootView) {
    rootView_ = std::move(rootView);
    if (isViewLoaded()) hostingView().setRootView(rootView_);
}

void HostingController::setEnvironment(EnvironmentValues environment) {
    environment_ = std::move(environment);
    if (isViewLoaded()) hostingView().setEnvironment(environment_);
}

HostingView& HostingController::hostingView() { return static_cast<HostingView&>(*view()); }

std::shared_ptr<PlatformView> HostingController::loadView() {
    auto view = std::make_shared<HostingView>(rootView_, Screen::main().bounds());
    view->setEnvironment(environment_);
    view->autoresizingMask = AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;
    view->attach();
    return view;
}

}  // namespace platform
