/*
 * Implements the two stages: one passes its calls on to a window host, the other draws a window
 * into its own canvas. Both take their window from the same phone options, so their layouts agree.
 */
#include "testing/scan/Stage.hpp"

#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/Timer.hpp"

namespace ovrix::scan {

using namespace platform;

namespace {

const WindowHostOptions kPhone{.title = "OvrixKit sample"};

}  // namespace

WindowStage::WindowStage(double scale, std::function<bool()> endingAsked, WindowManagerWaits waits)
    : host_([&] {
          WindowHostOptions options = kPhone;
          options.scale = scale;
          options.windowManagerWaits = waits;
          options.endingAsked = std::move(endingAsked);
          return options;
      }()) {}

bool WindowStage::serve() { return host_.runOnce(0); }

void WindowStage::runUntil(const std::function<bool()>& done) { host_.runUntil(done); }

Size phoneScreenSize() { return kPhone.size; }

std::shared_ptr<Window> makeOffscreenPhoneWindow() {
    auto window = std::make_shared<Window>(Rect{{}, kPhone.size});
    window->safeAreaInsets = kPhone.safeArea;
    window->backgroundColor = Color::white();
    window->makeKeyAndVisible();
    return window;
}

OffscreenStage::OffscreenStage(double scale)
    : window_(makeOffscreenPhoneWindow()), canvas_(Canvas::ofSize(kPhone.size, scale)) {}

void OffscreenStage::draw() {
    // The flag is cleared before rendering, so a request for another frame made during the render
    // is kept for the next one.
    window_->clearNeedsDisplay();
    window_->render(canvas_);
}

void OffscreenStage::drawIfNeeded() {
    // The window is updated first, so that changes made by the update count in the check that
    // follows.
    window_->update();
    if (window_->needsDisplay() || window_->isAnimating()) draw();
}

bool OffscreenStage::serve() {
    RunLoop::main().drain();
    drawIfNeeded();
    // There is no window a person could close, so this is true on every turn.
    return true;
}

void OffscreenStage::runUntil(const std::function<bool()>& done) {
    // As a display would: a frame whenever one is due, at most sixty a second.
    auto frames = Timer::scheduledTimer(1.0 / 60, true, [this](Timer&) { drawIfNeeded(); });
    RunLoop::main().runUntil(done);
    // The repeating timer's closure holds this stage by pointer, so it is stopped once the wait is
    // over.
    frames->invalidate();
}

Bitmap OffscreenStage::frame() {
    // Draws even when nothing asked for it, so the picture never lags behind the window.
    draw();
    return canvas_.makeBitmap();
}

}  // namespace ovrix::scan
