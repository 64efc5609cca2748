#pragma once

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <optional>

struct SDL_Window;

namespace platform {

// libX11 for the Xlib calls the window host makes itself on SDL's display, loaded by name: the
// library SDL's X11 driver loaded, one in the process. Each helper takes the calls it needs with
// load(); every call on the display goes through the X11WindowWatch.
class X11Library {
public:
    X11Library();
    ~X11Library();
    X11Library(const X11Library&) = delete;
    X11Library& operator=(const X11Library&) = delete;

    // `function` set to the call `name`: false when the library or the call is missing.
    template <class Function>
    bool load(Function& function, const char* name) const {
        function = library_ != nullptr ? reinterpret_cast<Function>(::dlsym(library_, name)) : nullptr;
        return function != nullptr;
    }
    // Whether a window manager holds the screen of `display`: every one redirects the root's
    // substructure, which one client at a time can, and which ends with its connection. A marker on
    // the root (_NET_SUPPORTING_WM_CHECK) would not do: one killed leaves it behind, and some never
    // set it. False when the call is missing.
    bool windowManagerRuns(Display* display) const;

    // The X window under an SDL window, and its display; none when SDL does not show it on X11.
    struct OnX11 {
        Display* display = nullptr;
        Window window = None;
    };
    static std::optional<OnX11> windowOf(SDL_Window* window);

private:
    void* library_ = nullptr;
    Status (*attributes_)(Display*, Window, XWindowAttributes*) = nullptr;
};

}  // namespace platform
