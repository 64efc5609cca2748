#include "platform/ui/WindowHost.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <new>
#include <sstream>
#include <string_view>

#include "platform/device/IdleTimer.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/DisplayListDiff.hpp"
#include "platform/ui/DrawnWindow.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/ScreenSaverIdleTimer.hpp"
#include "platform/ui/SdlVideoOpening.hpp"
#include "platform/ui/WindowPlacement.hpp"
#include "platform/ui/X11EventWait.hpp"
#include "platform/ui/X11WindowFrame.hpp"
#include "platform/ui/X11WindowShowing.hpp"
#include "platform/ui/X11WindowWatch.hpp"

namespace platform {

std::string_view describe(WindowHostError error) {
    switch (error) {
        case WindowHostError::videoUnavailable: return "no display to show a window on";
        case WindowHostError::windowCreationFailed: return "window could not be created";
        case WindowHostError::doesNotFit: return "window does not fit the screen";
    }
    return "window host error";
}

namespace {

std::string windowTooLarge(double scale, int screenWidth, int screenHeight, const WindowPlacement::Frame& frame,
                           double largestFitting) {
    std::ostringstream text;
    text << "at scale " << scale << " it is larger than the screen's " << screenWidth << "×" << screenHeight;
    if (!(frame == WindowPlacement::Frame{})) {
        text << " in the frame its window manager adds (" << frame.left + frame.right << " pixels wide, " << frame.top + frame.bottom
             << " high)";
    }
    if (largestFitting > 0) {
        text << "; the largest scale that fits is " << largestFitting;
    } else {
        text << " at any scale";
    }
    return text.str();
}

// Where the window goes in `area` in `frame`: at the scale asked for, else at the display's factor
// or the largest scale that fits when that one does not. A scale asked for that does not fit is
// refused, naming the largest that does.
WindowPlacement placementIn(const Rect& area, const WindowPlacement::Frame& frame, const WindowHostOptions& options, double scale) {
    const auto placement = options.scale > 0 ? WindowPlacement::at(options.size, scale, area, frame)
                                             : WindowPlacement::atMost(options.size, scale, area, frame);
    if (!placement) {
        const double largest = WindowPlacement::largestScaleThatFits(options.size, area, frame);
        raise(WindowHostError::doesNotFit,
              windowTooLarge(scale, static_cast<int>(area.width()), static_cast<int>(area.height()), frame, largest));
    }
    return *placement;
}

// The host's ending when the connection to the X server ended while the window was made: xcb closing
// it for want of memory is running out, anything else the display lost.
[[noreturn]] void connectionEndedWhileMaking(const X11WindowWatch& watch) {
    if (watch.ranOutOfMemory()) throw std::bad_alloc();
    raise(WindowHostError::videoUnavailable, "the connection to " + SdlVideoOpening::displayNamed() + " ended while the window was made");
}

// The frames are drawn on the CPU: handing them to the window as an OpenGL texture costs more than
// drawing them where GL is software (Xvfb, no GPU), and saves nothing elsewhere. A setting of the
// environment's, or the program's own at a higher priority, still wins; false only when SDL could
// not keep the hint for want of memory, when there is none. Kept a function of its own: the
// running-out tests fail allocations within it by name.
[[gnu::noinline]] bool preferFramebufferInMemory() {
    if (SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT)) return true;
    return SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) != nullptr;
}

// Whether SDL may give a window an accelerated framebuffer, for which it destroys the window and
// makes another: any setting but the one above.
bool framebufferMayBeAccelerated() {
    const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    return hint == nullptr || std::string_view(hint) != "0";
}

// SDL's window surface, asked for inside a call of SDL on the window's display: its reason kept when
// it gives none, for it is said (a window drawn into silence would show nothing while the flow ran
// on behind it). Asked in a function of its own: the running-out tests fail allocations within it
// by name.
struct SurfaceAsked {
    SDL_Surface* surface = nullptr;
    char reason[256] = "";

    [[gnu::noinline]] void ask(SDL_Window* window) noexcept {
        SDL_ClearError();
        surface = SDL_GetWindowSurface(window);
        if (surface == nullptr) SDL_GetErrorMsg(reason, sizeof reason);
    }
    // SDL gave none for a window that is there (one gone elsewhere is a close, not this): running out
    // of memory is std::bad_alloc, anything else (neither an accelerated framebuffer nor SDL's own
    // could be made) the host's error with SDL's reason.
    [[noreturn]] void refused() const {
        if (std::string_view(reason) == "Out of memory") throw std::bad_alloc();
        raise(WindowHostError::videoUnavailable,
              std::string("SDL gives the window no surface to draw into (") + (reason[0] != '\0' ? reason : "no reason given") + ")");
    }
};

// Places the window, made hidden where `unframed` puts it, with the frame its window manager adds:
// learnt for the window still unmapped when the window manager tells it, else once it has framed
// the window, which is then shown (the first turn of `showing`, kept in `firstTurn`); moved, and
// made smaller at a scale nobody asked for, before anything is drawn in it. A scale asked for that
// does not fit with the frame is refused. Without a window manager, with one that does not answer
// in time, or once the program has been asked to end, the window stays as it was made. The scale
// the window is at.
double placeInItsFrame(SDL_Window* made, X11WindowWatch& watch, X11WindowShowing& showing, const Rect& area,
                       const WindowHostOptions& options, const WindowPlacement& unframed,
                       std::optional<X11WindowShowing::Outcome>& firstTurn) {
    // The main queue is served before the window manager is asked and between two looks, as the
    // host's turns serve it while the window waits to be shown, and an ending asked for ends the
    // wait: a window manager holds up neither.
    const auto goOn = [&options] {
        RunLoop::main().runPendingBlocks();
        return !(options.endingAsked && options.endingAsked());
    };
    X11WindowFrame frame(made, watch, goOn);
    const WindowManagerWaits& waits = options.windowManagerWaits;
    X11WindowFrame::Outcome learnt = goOn() ? frame.ask(waits.frameTold) : X11WindowFrame::Outcome::gaveWay;
    if (learnt == X11WindowFrame::Outcome::unanswered) {
        firstTurn = showing.turn();
        if (*firstTurn == X11WindowShowing::Outcome::connectionEnded) connectionEndedWhileMaking(watch);
        if (*firstTurn == X11WindowShowing::Outcome::waiting || *firstTurn == X11WindowShowing::Outcome::shown) {
            learnt = frame.measure(waits.framed);
        }
    }
    if (learnt == X11WindowFrame::Outcome::connectionEnded) connectionEndedWhileMaking(watch);
    // The window was made at the scale asked for only when it fits without a frame.
    const double asked = options.scale > 0 ? options.scale : unframed.scale;
    if (learnt != X11WindowFrame::Outcome::learnt) {
        if (options.scale > 0 && unframed.scale != options.scale) placementIn(area, {}, options, asked);
        return unframed.scale;
    }
    const WindowPlacement placement = placementIn(area, frame.frame(), options, asked);
    if ((placement.width != unframed.width || placement.height != unframed.height) &&
        !watch.survive([&] { SDL_SetWindowSize(made, placement.width, placement.height); })) {
        connectionEndedWhileMaking(watch);
    }
    // Shown already, it is looked at where it went; not yet, it goes where it is asked to.
    if (firstTurn || placement.frameX() != unframed.x || placement.frameY() != unframed.y) {
        if (frame.moveTo(placement.frameX(), placement.frameY(), waits.moved) == X11WindowFrame::Outcome::connectionEnded) {
            connectionEndedWhileMaking(watch);
        }
    }
    return placement.scale;
}

// What a host has taken, given back: the idle timer, the run loop's wake-up, the application's
// window, SDL's window and video, and last the watch. As much as the host had taken when it is made
// only in part.
void letGo(SDL_Window* made, std::shared_ptr<X11WindowWatch>& watch, const std::shared_ptr<ScreenSaverIdleTimer>& idleTimer,
           const std::shared_ptr<Window>& window) noexcept {
    if (device::IdleTimer::shared() == idleTimer) {
        device::IdleTimer::install(nullptr);
        device::IdleTimer::shared()->setIdleTimerDisabled(idleTimer->isIdleTimerDisabled());
    }
    if (window) {
        RunLoop::main().setWakeUpHandler({});
        window->setDisplayRequestHandler({});
        Application::shared().removeWindow(*window);
    }
    // With the connection lost, or the window destroyed elsewhere, SDL's video is left as it is:
    // destroying the window (or closing the video, which destroys it) would have SDL read replies
    // that never come (callSurviving refuses then), or wait for the unmapping of a window that is
    // gone.
    if (made != nullptr && watch->destroyed()) {
        X11WindowWatch::leaveVideoBehind();
    } else if (made == nullptr || watch->survive([made] { SDL_DestroyWindow(made); })) {
        watch->survive([] { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); });
    }
    // After SDL has closed the display: a window destroyed elsewhere makes its last errors then.
    watch.reset();
}

// A process has one window host at a time, and none once SDL's video was left on a window lost to
// its display: a refused host takes nothing and changes nothing (the watch's state is the
// process's).
std::atomic<bool> aHostLives{false};

struct OnlyHost {
    OnlyHost() {
        // SDL's video, left on a connection that ended under it or with a window destroyed elsewhere,
        // would close a display that is gone, wait for ever for its lock or for that window.
        if (X11WindowWatch::videoLeftBehind()) {
            raise(WindowHostError::videoUnavailable,
                  "an earlier window of this process was lost to its display (destroyed by another client, or its "
                  "connection to the X server ended), which leaves SDL's video unusable: only a new process can show a "
                  "window");
        }
        if (aHostLives.exchange(true)) {
            raise(WindowHostError::windowCreationFailed, "this process shows a window already: one window host at a time");
        }
    }
    ~OnlyHost() { aHostLives.store(false); }
    OnlyHost(const OnlyHost&) = delete;
    OnlyHost& operator=(const OnlyHost&) = delete;
};

}  // namespace

struct WindowHost::Impl {
    // First: made before anything else, let go last.
    OnlyHost only;
    SDL_Window* window = nullptr;
    // Made before SDL's video, let go after it.
    std::shared_ptr<X11WindowWatch> destroyedElsewhere = std::make_shared<X11WindowWatch>();
    // The main thread's wait on X11 (else SDL's, woken by an event of `wakeEvent`).
    std::shared_ptr<const X11EventWait> eventWait;
    Uint32 wakeEvent = 0;
    std::shared_ptr<ScreenSaverIdleTimer> idleTimer = std::make_shared<ScreenSaverIdleTimer>(destroyedElsewhere);
    // A connection xcb closed for want of memory has been thrown as running out (once).
    bool shortageSaid = false;
    // What the last frame drew, to tell which pixels the next one changes.
    std::optional<DrawnWindow> drawn;
    // The window on the screen, once a window manager has mapped it.
    std::unique_ptr<X11WindowShowing> showing;
};

WindowHost::WindowHost(WindowHostOptions options) : impl_(std::make_unique<Impl>()) {
    if (!preferFramebufferInMemory()) throw std::bad_alloc();
    X11WindowWatch& watch = *impl_->destroyedElsewhere;
    const SdlVideoOpening opening = SdlVideoOpening::open(watch);
    // From here a way out (a refusal, running out) gives back what was taken, SDL's video first.
    struct Unmade {
        WindowHost& host;
        bool whole = false;
        ~Unmade() {
            if (!whole) letGo(host.impl_->window, host.impl_->destroyedElsewhere, host.impl_->idleTimer, host.window_);
        }
    } unmade{*this};
    // SDL's drivers that show nothing are for those who ask for them.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    onADisplay_ = driver != "offscreen" && driver != "dummy";
    if (!opening.driverAskedFor && !onADisplay_) {
        raise(WindowHostError::videoUnavailable, "SDL found only its \"" + driver + "\" driver");
    }
    scale_ = options.scale;
    if (!(scale_ > 0)) {
        float dpi = 0;
        scale_ = SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0 ? std::max(1.0, std::round(dpi / 96.0)) : 1.0;
    }
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    auto [pw, ph] = Canvas::pixelSizeOf(options.size, scale_);
    // On a screen the whole window is shown, with its window manager's frame: a scale asked for that
    // does not fit is refused, the display's own factor gives way to the largest scale that fits.
    // The frame is learnt once the window is made (below), made meanwhile at the scale asked for or
    // the largest below it that fits without a frame: a scale is refused once the frame is known, so
    // that the scale the refusal names fits with it.
    SDL_Rect usable{};
    int bounds = -1;
    if (driver != "offscreen" && driver != "dummy" &&
        !watch.survive([&] { bounds = SDL_GetDisplayUsableBounds(0, &usable); })) {
        connectionEndedWhileMaking(watch);
    }
    std::optional<Rect> area;
    if (bounds == 0) {
        area = Rect(usable.x, usable.y, usable.w, usable.h);
        const auto unframed = WindowPlacement::atMost(options.size, scale_, *area);
        if (!unframed) placementIn(*area, {}, options, scale_);  // refused: not even a hundredth fits
        scale_ = unframed->scale;
        x = unframed->x;
        y = unframed->y;
        pw = unframed->width;
        ph = unframed->height;
    }
    // Up to the watch, from which the window's connection ending is the window closing. Made hidden
    // and shown by the host on X11, where SDL's showing can wait for ever (X11WindowShowing). For an
    // accelerated framebuffer (asked for in the environment) SDL destroys the window as it makes its
    // first surface and draws into another, which it would show itself, waiting for its mapping,
    // had the first been shown: that surface is made while the window is hidden, and the window
    // watched and shown is the one SDL holds after it.
    SDL_Window* made = nullptr;
    const bool accelerated = framebufferMayBeAccelerated();
    SurfaceAsked first;
    if (!watch.survive([&, width = pw, height = ph] {
            made = SDL_CreateWindow(options.title.c_str(), x, y, width, height, SDL_WINDOW_HIDDEN);
            if (made && accelerated) first.ask(made);
            if (made) watch.watch(made);
        })) {
        connectionEndedWhileMaking(watch);
    }
    impl_->window = made;
    if (!impl_->window) {
        raise(WindowHostError::windowCreationFailed, SDL_GetError());
    }
    if (accelerated && first.surface == nullptr && !watch.destroyed()) first.refused();
    // The first map request; the host's turns ask again until the window is mapped, and serve the
    // main queue meanwhile (a window manager may be slow to map it, or never do).
    impl_->showing = std::make_unique<X11WindowShowing>(made, watch);
    std::optional<X11WindowShowing::Outcome> firstTurn;
    if (area) {
        const WindowPlacement unframed{.scale = scale_, .x = x, .y = y, .width = pw, .height = ph, .frame = {}};
        scale_ = placeInItsFrame(made, watch, *impl_->showing, *area, options, unframed, firstTurn);
    }
    if (!firstTurn) firstTurn = impl_->showing->turn();
    switch (*firstTurn) {
        case X11WindowShowing::Outcome::shown:
        case X11WindowShowing::Outcome::waiting:
        case X11WindowShowing::Outcome::destroyedElsewhere: break;  // closed at the first turn
        case X11WindowShowing::Outcome::connectionEnded: connectionEndedWhileMaking(watch);
        case X11WindowShowing::Outcome::notX11:
            if (!watch.survive([&] { SDL_ShowWindow(made); })) connectionEndedWhileMaking(watch);
            break;
    }
    impl_->eventWait = std::make_shared<const X11EventWait>(impl_->window);
    impl_->wakeEvent = SDL_RegisterEvents(1);
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) frameInterval_ = 1.0 / mode.refresh_rate;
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
    auto pushWake = [wake, eventWait = impl_->eventWait] {
        if (eventWait->isActive()) {
            eventWait->wakeUp();
            return;
        }
        SDL_Event e{};
        e.type = wake;
        SDL_PushEvent(&e);
    };
    RunLoop::main().setWakeUpHandler(pushWake);
    window_->setDisplayRequestHandler(pushWake);
    unmade.whole = true;
}

WindowHost::~WindowHost() { letGo(impl_->window, impl_->destroyedElsewhere, impl_->idleTimer, window_); }

void WindowHost::setTitle(const std::string& title) {
    X11WindowWatch& watch = *impl_->destroyedElsewhere;
    if (watch.destroyed()) return;
    watch.survive([&] { SDL_SetWindowTitle(impl_->window, title.c_str()); });
}

Point WindowHost::pointOf(int x, int y) const { return {x / scale_, y / scale_}; }

void WindowHost::handle(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    switch (e.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_SYSWMEVENT: impl_->destroyedElsewhere->handle(e); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
            surfaceStale_ = true;
            // The pointer left or the window lost focus: the system takes the touch away.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) touches_.cancelled();
            window_->setNeedsDisplay();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) touches_.began(pointOf(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if ((e.motion.state & SDL_BUTTON_LMASK) != 0) touches_.moved(pointOf(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) touches_.ended(pointOf(e.button.x, e.button.y));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (keyHandler_) keyHandler_(KeyEvent{SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN});
            window_->setNeedsDisplay();
            break;
        default: break;
    }
}

std::optional<TimeInterval> WindowHost::timeUntilFrame() const {
    if (!window_->needsDisplay() && !window_->isAnimating()) return std::nullopt;
    if (!lastFrameBegun_) return 0.0;
    return std::max(0.0, frameInterval_ - secondsOf(Clock::current()->now() - *lastFrameBegun_));
}

bool WindowHost::runOnce(int waitMilliseconds) {
    // A paced touch event that waits for its frame shortens the wait.
    if (auto due = touches_.timeUntilDue()) waitMilliseconds = std::min(waitMilliseconds, static_cast<int>(std::ceil(*due * 1000)));
    // A window not yet on the screen is looked at, and asked for again, at its time.
    if (auto due = impl_->showing->timeUntilDue()) waitMilliseconds = std::min(waitMilliseconds, static_cast<int>(due->count()));
    // Nothing more comes from a display whose connection was lost, and nothing is asked of it; the
    // main queue is still served (the flow's close, a packing under way), without a wait.
    X11WindowWatch& watch = *impl_->destroyedElsewhere;
    // Events are taken from SDL in batches and handled outside its calls (the handlers are ours).
    std::array<SDL_Event, 32> batch;
    int taken = 0;
    bool first = true;
    do {
        taken = 0;
        const bool alive = watch.survive([&] {
            if (first) {
                const int wait = std::max(0, waitMilliseconds);
                if (impl_->eventWait->isActive()) {
                    impl_->eventWait->wait(wait);
                } else if (SDL_WaitEventTimeout(&batch[0], wait) != 0) {
                    taken = 1;
                }
            }
            SDL_PumpEvents();
            const int more = SDL_PeepEvents(batch.data() + taken, static_cast<int>(batch.size()) - taken, SDL_GETEVENT,
                                            SDL_FIRSTEVENT, SDL_LASTEVENT);
            taken += std::max(0, more);
        });
        first = false;
        if (!alive) break;
        for (int i = 0; i < taken; ++i) handle(&batch[static_cast<std::size_t>(i)]);
    } while (taken == static_cast<int>(batch.size()));
    if (!watch.destroyed()) impl_->showing->turn();
    touches_.deliverDue();
    RunLoop::main().drain();
    window_->update();
    if (auto frame = timeUntilFrame(); frame && *frame <= 0) drawFrame();
    // A window destroyed by someone else, or cut off from its display, is closed (what is still drawn
    // for it goes nowhere); one whose connection xcb closed for want of memory ran out.
    if (watch.destroyed()) {
        closed_ = true;
        if (watch.ranOutOfMemory() && !impl_->shortageSaid) {
            impl_->shortageSaid = true;
            throw std::bad_alloc();
        }
    }
    return !closed_;
}

void WindowHost::runUntil(const std::function<bool()>& done) {
    RunLoop::main().drain();
    drawFrame();
    while (!closed_ && !stopped_ && !done()) {
        // Idle: wait for an event or a wake-up. A frame wanted: come back when the display is due one.
        int wait = 1000;
        window_->update();
        if (auto frame = timeUntilFrame()) wait = static_cast<int>(std::ceil(*frame * 1000));
        runOnce(wait);
    }
    stopped_ = false;
}

void WindowHost::run() {
    runUntil([] { return false; });
}

void WindowHost::paint(Canvas& canvas, const DamageRegion& damage) {
    canvas.save();
    damage.clipAndClear(canvas);
    window_->render(canvas);
    canvas.restore();
}

void WindowHost::drawFrame() {
    lastFrameBegun_ = Clock::current()->now();
    std::optional<DrawnWindow>& last = impl_->drawn;
    window_->clearNeedsDisplay();
    const Size size = window_->bounds().size;
    if (!frames_ || !(canvasSize_ == size)) {
        frames_.emplace(size, scale_);
        canvasSize_ = size;
        last.reset();
    }
    // Hosting views shown in the last frame record their trees now and hold that recording through
    // the drawing, so the lists compared are the lists drawn. (One shown for the first time starts
    // its tree when drawn; that frame is drawn whole.)
    DrawnWindow now = DrawnWindow::of(*window_, scale_);
    bool allHeld = now.known;
    std::vector<HostingView*> held;
    for (const auto& [hosting, toPixels] : now.hostingViews) {
        if (!allHeld || !last || !last->showed(*hosting)) {
            allHeld = false;
            break;
        }
        now.hosted.emplace_back(toPixels, hosting->host().holdRecording());
        held.push_back(hosting);
    }
    const DamageRegion whole = [&] {
        DamageRegion all(frames_->pixelWidth(), frames_->pixelHeight());
        all.addAll();
        return all;
    }();
    DamageRegion damage(frames_->pixelWidth(), frames_->pixelHeight());
    if (allHeld && last && last->complete && last->sameViews(now) && last->hosted.size() == now.hosted.size()) {
        for (std::size_t i = 0; i < now.hosted.size(); ++i) {
            addDamage(last->hosted[i].second, now.hosted[i].second, now.hosted[i].first, scale_, damage);
        }
    } else {
        damage = whole;
    }
    bool kept = true;
    bool released = false;
    auto release = [&] {
        if (released) return;
        released = true;
        for (HostingView* hosting : held) kept = hosting->host().releaseRecording() && kept;
    };
    if (damage.isEmpty()) {
        release();
        // Drawing changed a hosted tree after the comparison (it laid a hosting view out anew): whole.
        if (!kept) damage = whole;
    }
    if (!damage.isEmpty()) {
        // The last frame let go of: unless someone still holds it, this one is drawn over its pixels.
        lastFrame_ = Bitmap();
        lastFrame_ = frames_->draw(!damage.coversAll(), [&](Canvas& canvas) {
            paint(canvas, damage);
            release();
            if (!kept && !damage.coversAll()) {
                damage = whole;
                paint(canvas, damage);
            }
        });
    }
    now.complete = allHeld && kept;
    now.hostingViews.clear();
    last = std::move(now);
    lastDamage_ = damage;
    ++framesDrawn_;
    // A window gone (destroyed elsewhere, cut off from its display) is not drawn into: the frame goes
    // nowhere, and the next turn tells the window closed. A surface SDL refuses is said.
    X11WindowWatch& watch = *impl_->destroyedElsewhere;
    SurfaceAsked asked;
    if (lastFrame_.isEmpty() || watch.destroyed() || !watch.survive([&] { asked.ask(impl_->window); }) || watch.destroyed()) {
        return;
    }
    if (asked.surface == nullptr) asked.refused();
    SDL_Surface* surface = asked.surface;
    // A new or exposed window surface holds nothing of ours: it gets the whole frame.
    std::vector<PixelRect> rects = damage.rects();
    if (surface != shownSurface_ || surfaceStale_) rects.assign(1, damage.bounds());
    shownSurface_ = surface;
    surfaceStale_ = false;
    std::vector<SDL_Rect> updated;
    for (const PixelRect& r : rects) {
        const int x0 = std::max(0, r.x0), y0 = std::max(0, r.y0);
        const int w = std::min({surface->w, lastFrame_.pixelWidth(), r.x1}) - x0;
        const int h = std::min({surface->h, lastFrame_.pixelHeight(), r.y1}) - y0;
        if (w > 0 && h > 0) updated.push_back({x0, y0, w, h});
    }
    if (updated.empty()) return;
    watch.survive([&] {
        if (SDL_LockSurface(surface) != 0) return;
        const int bytesPerPixel = surface->format->BytesPerPixel;
        for (const SDL_Rect& r : updated) {
            const std::uint8_t* from = lastFrame_.data() + static_cast<std::ptrdiff_t>(r.y) * lastFrame_.bytesPerRow() + r.x * 4;
            auto* to = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(r.y) * surface->pitch + r.x * bytesPerPixel;
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, from, static_cast<int>(lastFrame_.bytesPerRow()), surface->format->format,
                              to, surface->pitch);
        }
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurfaceRects(impl_->window, updated.data(), static_cast<int>(updated.size()));
    });
}

}  // namespace platform
