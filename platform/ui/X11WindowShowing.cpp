#include "platform/ui/X11WindowShowing.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdio>

#include "platform/ui/SdlVideoOpening.hpp"
#include "platform/ui/X11WindowWatch.hpp"

namespace platform {

// The Xlib calls it makes, from the libX11 SDL's X11 driver uses.
struct X11WindowShowing::Xlib {
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    int (*mapRaised)(Display*, Window) = nullptr;
    int (*flush)(Display*) = nullptr;
    Status (*attributes)(Display*, Window, XWindowAttributes*) = nullptr;
    int (*setInputFocus)(Display*, Window, int, Time) = nullptr;
    Display* display = nullptr;
    Window window = None;

    Xlib() {
        if (library == nullptr) return;
        load(mapRaised, "XMapRaised");
        load(flush, "XFlush");
        load(attributes, "XGetWindowAttributes");
        load(setInputFocus, "XSetInputFocus");
    }
    ~Xlib() {
        if (library != nullptr) ::dlclose(library);
    }
    Xlib(const Xlib&) = delete;
    Xlib& operator=(const Xlib&) = delete;
    bool complete() const {
        return mapRaised && flush && attributes && setInputFocus;
    }

    // Whether a window manager holds the screen: every one redirects the root's substructure, which
    // one client at a time can, and which ends with its connection. A marker on the root
    // (_NET_SUPPORTING_WM_CHECK) would not do: one killed leaves it behind, and some never set it.
    bool windowManagerRuns() const {
        XWindowAttributes root{};
        return attributes(display, DefaultRootWindow(display), &root) != 0 &&
               (root.all_event_masks & SubstructureRedirectMask) != 0;
    }

private:
    template <class Function>
    void load(Function& function, const char* name) {
        function = reinterpret_cast<Function>(::dlsym(library, name));
    }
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
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    auto x = std::make_unique<Xlib>();
    if (!x->complete()) return;
    x->display = info.info.x11.display;
    x->window = info.info.x11.window;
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
