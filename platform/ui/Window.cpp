/*
 * Routes touches to views and decides when a host must draw, for windows listed by one
 * process-wide application. A request either marks a frame as due at once or notes a view that may
 * draw differently; update() later asks the noted views and marks a frame if one says so. The
 * application holds its windows weakly, so being listed does not keep a window alive.
 */
#include "platform/ui/Window.hpp"

#include <algorithm>
#include <utility>

#include "platform/ui/ViewController.hpp"

namespace platform {

Window::Window(Rect frame) : PlatformView(frame) {}

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    // Asking isViewLoaded() first avoids calling view() on a controller merely to remove a view it
    // has not loaded.
    if (rootViewController_ && rootViewController_->isViewLoaded()) rootViewController_->view()->removeFromSuperview();
    rootViewController_ = std::move(controller);
    // Also when the root goes: a host lets go of what its last frame drew only when it draws again.
    setNeedsDisplay();
    if (!rootViewController_) return;
    auto view = rootViewController_->view();
    view->setFrame(bounds());
    view->autoresizingMask = AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;
    addSubview(view);
}

void Window::makeKeyAndVisible() {
    auto& app = Application::shared();
    // The window must already be owned by a shared_ptr, or shared_from_this() throws.
    app.addWindow(std::static_pointer_cast<Window>(shared_from_this()));
    for (auto& w : app.windows()) {
        if (w.get() != this) w->resignKey();
    }
    isKey_ = true;
    isHidden = false;
    setNeedsDisplay();
}

void Window::sendTouch(TouchPhase phase, Point point) {
    if (phase == TouchPhase::began) {
        touched_.reset();
        if (PlatformView* target = hitTest(point)) {
            // Held weakly: if the view goes during the touch, the later phases find no target and
            // are dropped.
            touched_ = target->weak_from_this();
            target->touchesBegan(point - target->originIn(this));
        }
        setNeedsDisplay();
        return;
    }
    auto target = touched_.lock();
    if (!target) return;
    // The point is relative to the view hit, even outside it: with its origin at (100, 50), a
    // touch at (120, 60) arrives as (20, 10).
    const Point local = point - target->originIn(this);
    switch (phase) {
        case TouchPhase::moved: target->touchesMoved(local); break;
        case TouchPhase::ended:
            // Forgotten before the call, so a touch begun from within the handler is not wiped out
            // afterwards.
            touched_.reset();
            target->touchesEnded(local);
            break;
        case TouchPhase::cancelled:
            touched_.reset();
            target->touchesCancelled();
            break;
        case TouchPhase::began: break;
    }
    setNeedsDisplay();
}

void Window::setNeedsDisplay() {
    needsDisplay_ = true;
    // The coming frame draws these views anyway, so there is nothing left to ask them.
    drawingMayHaveChanged_.clear();
    if (requestDisplay_) requestDisplay_();
}

void Window::setNeedsDisplayIfDrawingChanged(const std::weak_ptr<PlatformView>& view) {
    if (needsDisplay_) return;
    // Compares owners, not pointers, which tells whether two weak references share an object
    // without locking either.
    const bool noted = std::any_of(drawingMayHaveChanged_.begin(), drawingMayHaveChanged_.end(), [&](const auto& v) {
        return !v.owner_before(view) && !view.owner_before(v);
    });
    if (noted) return;
    drawingMayHaveChanged_.push_back(view);
    if (requestDisplay_) requestDisplay_();
}

void Window::update() {
    if (needsDisplay_ || drawingMayHaveChanged_.empty()) return;
    // A view asked may change a tree again (its actions run): that one is noted for the next update.
    const auto views = std::exchange(drawingMayHaveChanged_, {});
    for (const auto& weak : views) {
        if (auto view = weak.lock(); view && view->drawingChanged()) {
            needsDisplay_ = true;
            // One changed view is enough for a frame, so the remaining ones are not asked.
            drawingMayHaveChanged_.clear();
            break;
        }
    }
}

void Window::clearNeedsDisplay() {
    needsDisplay_ = false;
    drawingMayHaveChanged_.clear();
}

Application& Application::shared() {
    static Application app;
    return app;
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : windows_) {
        if (auto s = w.lock()) out.push_back(std::move(s));
    }
    return out;
}

std::shared_ptr<Window> Application::keyWindow() const {
    for (auto& w : windows()) {
        if (w->isKeyWindow()) return w;
    }
    return nullptr;
}

void Application::addWindow(const std::shared_ptr<Window>& window) {
    std::erase_if(windows_, [](const auto& w) { return w.expired(); });
    for (auto& w : windows_) {
        // A window listed already keeps its place in the order.
        if (w.lock() == window) return;
    }
    windows_.push_back(window);
}

void Application::removeWindow(const Window& window) {
    std::erase_if(windows_, [&](const auto& w) {
        auto s = w.lock();
        return !s || s.get() == &window;
    });
}

}  // namespace platform
