/*
 * Keeps libX11 open for the object's lifetime, so calls taken from it must not outlive it; finding
 * a window's X11 handles asks SDL alone.
 */
#include "platform/ui/X11Library.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform {

X11Library::X11Library() : library_(::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)) { load(attributes_, "XGetWindowAttributes"); }

X11Library::~X11Library() {
    if (library_ != nullptr) ::dlclose(library_);
}

bool X11Library::windowManagerRuns(Display* display) const {
    XWindowAttributes root{};
    // all_event_masks joins what all clients selected on the root, so another client's redirect
    // shows; a failed query counts as none.
    return attributes_ != nullptr && attributes_(display, DefaultRootWindow(display), &root) != 0 &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

std::optional<X11Library::OnX11> X11Library::windowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version to know the struct's layout, so it is set before the query.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return OnX11{info.info.x11.display, info.info.x11.window};
}

}  // namespace platform
