#include "platform/ui/X11WindowWatch.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>

namespace platform {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

std::atomic<unsigned long> watchedWindow{0};
std::atomic<bool> windowGone{false};
std::atomic<ErrorHandler> previousHandler{nullptr};

// Xlib calls it on whichever thread reads the error (SDL wakes its event wait from other threads).
int onError(Display* display, XErrorEvent* error) {
    const unsigned long watched = watchedWindow.load();
    if (watched != 0 && error->resourceid == watched &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        windowGone.store(true);
        return 0;
    }
    const ErrorHandler previous = previousHandler.load();
    return previous ? previous(display, error) : 0;
}

SetErrorHandler setErrorHandler(void* library) {
    return reinterpret_cast<SetErrorHandler>(::dlsym(library, "XSetErrorHandler"));
}

}  // namespace

X11WindowWatch::X11WindowWatch() {
    const char* display = SDL_getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return;
    // The library SDL's X11 driver loads too.
    library_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    const SetErrorHandler set = library_ ? setErrorHandler(library_) : nullptr;
    if (!set) {
        if (library_) ::dlclose(library_);
        library_ = nullptr;
        return;
    }
    watchedWindow.store(0);
    windowGone.store(false);
    const ErrorHandler previous = set(onError);
    previousHandler.store(previous == onError ? nullptr : previous);
    previous_ = reinterpret_cast<void*>(previous);
}

X11WindowWatch::~X11WindowWatch() {
    if (!library_) return;
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    // Only this watch's handler is taken away: one put in place since stays.
    const SetErrorHandler set = setErrorHandler(library_);
    const ErrorHandler current = set(reinterpret_cast<ErrorHandler>(previous_));
    if (current != onError) set(current);
    watchedWindow.store(0);
    previousHandler.store(nullptr);
    ::dlclose(library_);
}

void X11WindowWatch::watch(SDL_Window* window) {
    if (!library_ || window == nullptr) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    watchedWindow.store(info.info.x11.window);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void X11WindowWatch::handle(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return;
    const SDL_SysWMmsg& message = *event.syswm.msg;
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = message.msg.x11.event;
    const unsigned long watched = watchedWindow.load();
    if (watched != 0 && x.type == DestroyNotify && x.xdestroywindow.window == watched) windowGone.store(true);
}

bool X11WindowWatch::destroyed() const { return library_ != nullptr && windowGone.load(); }

}  // namespace platform
