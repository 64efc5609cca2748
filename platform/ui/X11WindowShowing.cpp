#include "platform/ui/X11WindowShowing.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <dlfcn.h>
#include <time.h>

#include <chrono>

#include "platform/ui/X11WindowWatch.hpp"

namespace platform {

namespace {

// The Xlib calls it makes, from the libX11 SDL's X11 driver uses.
struct Xlib {
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    int (*mapRaised)(Display*, Window) = nullptr;
    int (*flush)(Display*) = nullptr;
    Status (*attributes)(Display*, Window, XWindowAttributes*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                    unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    int (*setInputFocus)(Display*, Window, int, Time) = nullptr;

    Xlib() {
        if (library == nullptr) return;
        load(mapRaised, "XMapRaised");
        load(flush, "XFlush");
        load(attributes, "XGetWindowAttributes");
        load(internAtom, "XInternAtom");
        load(property, "XGetWindowProperty");
        load(free, "XFree");
        load(setInputFocus, "XSetInputFocus");
    }
    ~Xlib() {
        if (library != nullptr) ::dlclose(library);
    }
    Xlib(const Xlib&) = delete;
    Xlib& operator=(const Xlib&) = delete;
    bool complete() const {
        return mapRaised && flush && attributes && internAtom && property && free && setInputFocus;
    }

private:
    template <class Function>
    void load(Function& function, const char* name) {
        function = reinterpret_cast<Function>(::dlsym(library, name));
    }
};


// How long a map request is given before it is sent again, and how often the window is looked at
// meanwhile. A window manager maps a window in a few milliseconds once it manages the screen.
constexpr auto kAskAgainAfter = std::chrono::milliseconds(100);
constexpr long kLookEveryNanoseconds = 5'000'000;

// Whether a window manager says it runs (_NET_SUPPORTING_WM_CHECK on the root window).
bool windowManagerRuns(const Xlib& x, Display* display) {
    const Atom check = x.internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const int status =
        x.property(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &items, &left, &data);
    if (data != nullptr) x.free(data);
    return status == Success && items > 0;
}

}  // namespace

X11WindowShowing::Outcome X11WindowShowing::show(SDL_Window* window, X11WindowWatch& watch) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return Outcome::notX11;
    const Xlib x;
    if (!x.complete()) return Outcome::notX11;
    Display* display = info.info.x11.display;
    const Window shown = info.info.x11.window;
    while (true) {
        if (!watch.survive([&] {
                x.mapRaised(display, shown);
                x.flush(display);
            })) {
            return Outcome::connectionEnded;
        }
        const auto askAgain = std::chrono::steady_clock::now() + kAskAgainAfter;
        do {
            bool mapped = false;
            if (!watch.survive([&] {
                    XWindowAttributes attributes{};
                    mapped = x.attributes(display, shown, &attributes) != 0 && attributes.map_state != IsUnmapped;
                })) {
                return Outcome::connectionEnded;
            }
            if (watch.destroyed()) return Outcome::destroyedElsewhere;
            if (mapped) {
                if (!watch.survive([&] {
                        if (!windowManagerRuns(x, display)) x.setInputFocus(display, shown, RevertToNone, CurrentTime);
                        x.flush(display);
                    })) {
                    return Outcome::connectionEnded;
                }
                return Outcome::shown;
            }
            const timespec pause{0, kLookEveryNanoseconds};
            ::nanosleep(&pause, nullptr);
        } while (std::chrono::steady_clock::now() < askAgain);
    }
}

}  // namespace platform
