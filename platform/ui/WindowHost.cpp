#include "platform/ui/WindowHost.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/device/IdleTimer.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/ui/Screen.hpp"

namespace platform {

std::string_view describe(WindowHostError error) {
    switch (error) {
        case WindowHostError::videoUnavailable: return "no video driver";
        case WindowHostError::windowCreationFailed: return "window could not be created";
    }
    return "window host error";
}

namespace {

// The idle timer while a window is up: disabled, it keeps the display's screensaver off.
class ScreenSaverIdleTimer final : public device::IdleTimer {
public:
    void setIdleTimerDisabled(bool disabled) override {
        disabled_.store(disabled);
        if (disabled) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
    }
    bool isIdleTimerDisabled() const override { return disabled_.load(); }

private:
    std::atomic<bool> disabled_{false};
};

}  // namespace

struct WindowHost::Impl {
    SDL_Window* window = nullptr;
    Uint32 wakeEvent = 0;
    std::shared_ptr<ScreenSaverIdleTimer> idleTimer = std::make_shared<ScreenSaverIdleTimer>();
};

WindowHost::WindowHost(WindowHostOptions options) : impl_(std::make_unique<Impl>()) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) raise(WindowHostError::videoUnavailable, SDL_GetError());
    scale_ = options.scale;
    if (!(scale_ > 0)) {
        float dpi = 0;
        scale_ = SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0 ? std::max(1.0, std::round(dpi / 96.0)) : 1.0;
    }
    const int pw = static_cast<int>(std::ceil(options.size.width * scale_));
    const int ph = static_cast<int>(std::ceil(options.size.height * scale_));
    impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pw, ph, 0);
    if (!impl_->window) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        raise(WindowHostError::windowCreationFailed, why);
    }
    impl_->wakeEvent = SDL_RegisterEvents(1);
    // SDL turns the screensaver off with the video; the idle timer decides instead.
    impl_->idleTimer->setIdleTimerDisabled(device::IdleTimer::shared()->isIdleTimerDisabled());
    device::IdleTimer::install(impl_->idleTimer);
    Screen::main().setBounds({0, 0, options.size.width, options.size.height});
    Screen::main().setScale(scale_);

    window_ = std::make_shared<Window>(Rect{0, 0, options.size.width, options.size.height});
    window_->safeAreaInsets = options.safeArea;
    window_->backgroundColor = Color::white();
    window_->makeKeyAndVisible();

    RunLoop::main().adoptCurrentThread();
    const Uint32 wake = impl_->wakeEvent;
    auto pushWake = [wake] {
        SDL_Event e{};
        e.type = wake;
        SDL_PushEvent(&e);
    };
    RunLoop::main().setWakeUpHandler(pushWake);
    window_->setDisplayRequestHandler(pushWake);
}

WindowHost::~WindowHost() {
    if (device::IdleTimer::shared() == impl_->idleTimer) {
        device::IdleTimer::install(nullptr);
        device::IdleTimer::shared()->setIdleTimerDisabled(impl_->idleTimer->isIdleTimerDisabled());
    }
    RunLoop::main().setWakeUpHandler({});
    window_->setDisplayRequestHandler({});
    Application::shared().removeWindow(*window_);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void WindowHost::setTitle(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }

Point WindowHost::pointOf(int x, int y) const { return {x / scale_, y / scale_}; }

void WindowHost::handle(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    switch (e.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
            // The pointer left or the window lost focus: the system takes the touch away.
            if (touching_ && (e.window.event == SDL_WINDOWEVENT_LEAVE || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)) {
                touching_ = false;
                window_->sendTouch(Window::TouchPhase::cancelled, {});
            }
            window_->setNeedsDisplay();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                touching_ = true;
                window_->sendTouch(Window::TouchPhase::began, pointOf(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (touching_ && (e.motion.state & SDL_BUTTON_LMASK) != 0) {
                window_->sendTouch(Window::TouchPhase::moved, pointOf(e.motion.x, e.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && touching_) {
                touching_ = false;
                window_->sendTouch(Window::TouchPhase::ended, pointOf(e.button.x, e.button.y));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (keyHandler_) keyHandler_(KeyEvent{SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN});
            window_->setNeedsDisplay();
            break;
        default: break;
    }
}

bool WindowHost::runOnce(int waitMilliseconds) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, std::max(0, waitMilliseconds)) != 0) {
        handle(&e);
        while (SDL_PollEvent(&e) != 0) handle(&e);
    }
    RunLoop::main().drain();
    if (window_->needsDisplay() || window_->isAnimating()) drawFrame();
    return !closed_;
}

void WindowHost::runUntil(const std::function<bool()>& done) {
    RunLoop::main().drain();
    drawFrame();
    while (!closed_ && !stopped_ && !done()) {
        // Idle: wait for an event or a wake-up. Animating: come back for the next frame.
        const bool animating = window_->needsDisplay() || window_->isAnimating();
        runOnce(animating ? 16 : 1000);
    }
    stopped_ = false;
}

void WindowHost::run() {
    runUntil([] { return false; });
}

void WindowHost::drawFrame() {
    window_->clearNeedsDisplay();
    const Size size = window_->bounds().size;
    Canvas canvas = Canvas::ofSize(size, scale_);
    window_->render(canvas);
    lastFrame_ = canvas.makeBitmap();
    ++framesDrawn_;
    SDL_Surface* surface = SDL_GetWindowSurface(impl_->window);
    if (!surface || lastFrame_.isEmpty()) return;
    const int w = std::min(surface->w, lastFrame_.pixelWidth());
    const int h = std::min(surface->h, lastFrame_.pixelHeight());
    if (SDL_LockSurface(surface) != 0) return;
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, lastFrame_.data(), static_cast<int>(lastFrame_.bytesPerRow()),
                      surface->format->format, surface->pixels, surface->pitch);
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(impl_->window);
}

}  // namespace platform
