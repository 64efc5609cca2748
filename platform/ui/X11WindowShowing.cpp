#include "platform/ui/X11WindowShowing.hpp"


#include <cstdio>

#include "platform/ui/SdlVideoOpening.hpp"
#include "platform/ui/X11Library.hpp"
#include "platform/ui/X11WindowWatch.hpp"

namespace platform {

// The Xlib calls it makes.
struct X11WindowShowing::Xlib {
    X11Library library;
    int (*mapRaised)(Display*, Window) = nullptr;
    int (*flush)(Display*) = nullptr;
    Status (*attributes)(Display*, Window, XWindowAttributes*) = nullptr;
    int (*setInputFocus)(Display*, Window, int, Time) = nullptr;
    Display* display = nullptr;
    Window window = None;

    bool load() {
        return library.load(mapRaised, "XMapRaised") && library.load(flush, "XFlush") &&
               library.load(attributes, "XGetWindowAttributes") && library.load(setInputFocus, "XSetInputFocus");
    }
    bool windowManagerRuns() const { return library.windowManagerRuns(display); }
};

namespace {

using std::chrono::milliseconds;

// How often the window is looked at until it is mapped. A window manager maps a window in a few
// milliseconds once it manages the screen; one taking the screen drops the requests meanwhile, so
// each look that finds it unmapped asks again, at first. A window manager that hangs gets the
// requests queued for it: later they come once a second, so that few wait for it when it answers.
constexpr milliseconds kLookEvery{100};
constexpr auto kAskOftenFor = std::chrono::seconds(3);
constexpr milliseconds kAskLaterEvery{1000};
// When the window not yet shown is told on the terminal.
constexpr auto kSayAfter = std::chrono::seconds(3);

double secondsBetween(X11WindowShowing::Clock::time_point from, X11WindowShowing::Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

X11WindowShowing::X11WindowShowing(SDL_Window* window, X11WindowWatch& watch) : watch_(watch) {
    const auto onX11 = X11Library::windowOf(window);
    if (!onX11) return;
    auto x = std::make_unique<Xlib>();
    if (!x->load()) return;
    x->display = onX11->display;
    x->window = onX11->window;
    x_ = std::move(x);
}

X11WindowShowing::~X11WindowShowing() = default;

X11WindowShowing::Outcome X11WindowShowing::turn() {
    if (!x_) return Outcome::notX11;
    const Clock::time_point now = Clock::now();
    if (shown_) return Outcome::shown;
    if (watch_.destroyed()) return Outcome::destroyedElsewhere;
    if (firstAsked_ && now < nextLook_) return Outcome::waiting;
    return look(now);
}

X11WindowShowing::Outcome X11WindowShowing::look(Clock::time_point now) {
    Xlib& x = *x_;
    if (!firstAsked_) firstAsked_ = now;
    const auto waited = now - *firstAsked_;
    const bool ask = waited < kAskOftenFor || now - lastAsked_ >= kAskLaterEvery;
    // Asked first, looked at after: without a window manager the window is mapped by then.
    bool mapped = false;
    bool managed = false;
    if (!watch_.survive([&] {
            if (ask) x.mapRaised(x.display, x.window);
            XWindowAttributes attributes{};
            mapped = x.attributes(x.display, x.window, &attributes) != 0 && attributes.map_state != IsUnmapped;
            if (mapped || (!said_ && waited >= kSayAfter)) managed = x.windowManagerRuns();
            if (mapped && !managed) x.setInputFocus(x.display, x.window, RevertToNone, CurrentTime);
            x.flush(x.display);
        })) {
        return Outcome::connectionEnded;
    }
    if (watch_.destroyed()) return Outcome::destroyedElsewhere;
    if (ask) lastAsked_ = now;
    nextLook_ = now + kLookEvery;
    if (mapped) {
        shown_ = true;
        if (said_) std::fprintf(stderr, "window: on the screen after %.1f s\n", secondsBetween(*firstAsked_, now));
        return Outcome::shown;
    }
    if (!said_ && waited >= kSayAfter) {
        said_ = true;
        const std::string display = SdlVideoOpening::displayNamed();
        std::fprintf(stderr,
                     "window: not on the screen after %lld s: %s has not mapped it; it shows when it does, and the "
                     "program goes on meanwhile\n",
                     static_cast<long long>(kSayAfter.count()),
                     (managed ? "the window manager on " + display : display).c_str());
    }
    return Outcome::waiting;
}

std::optional<std::chrono::milliseconds> X11WindowShowing::timeUntilDue() const {
    if (!x_ || shown_) return std::nullopt;
    const Clock::time_point now = Clock::now();
    if (!firstAsked_ || now >= nextLook_) return milliseconds::zero();
    return std::chrono::ceil<milliseconds>(nextLook_ - now);
}

}  // namespace platform
