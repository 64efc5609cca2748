#include "platform/ui/X11WindowWatch.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <setjmp.h>

#include <atomic>

namespace platform {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using ConnectionEndHandler = int (*)(Display*);
using SetConnectionEndHandler = ConnectionEndHandler (*)(ConnectionEndHandler);
using ConnectionExitHandler = void (*)(Display*, void*);
using SetConnectionExitHandler = void (*)(Display*, ConnectionExitHandler, void*);

std::atomic<unsigned long> watchedWindow{0};
std::atomic<bool> windowGone{false};
std::atomic<ErrorHandler> previousHandler{nullptr};
// The window's connection, once Xlib has been told not to end the process when it ends.
std::atomic<Display*> watchedDisplay{nullptr};
std::atomic<bool> connectionGone{false};
std::atomic<ConnectionEndHandler> previousConnectionHandler{nullptr};
// Where a connection's end goes back to while this thread makes the window (makeSurviving).
thread_local sigjmp_buf* makingWindow = nullptr;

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

// Xlib calls it first when a connection ends, on the thread that found out, and then the
// connection's exit handler. The window's own connection ends without a word: the host tells what
// became of the flow.
int onConnectionEnd(Display* display) {
    if (display != nullptr && display == watchedDisplay.load()) {
        connectionGone.store(true);
        return 0;
    }
    // A connection SDL opened while the window is made: Xlib has read its exit handler (exit(1))
    // already, so only not returning keeps the process.
    if (sigjmp_buf* making = makingWindow) {
        makingWindow = nullptr;
        connectionGone.store(true);
        siglongjmp(*making, 1);
    }
    const ConnectionEndHandler previous = previousConnectionHandler.load();
    return previous ? previous(display) : 0;
}

// Instead of exit(1): the connection is left dead, and every later call on it returns at once.
void onConnectionLost(Display*, void*) { connectionGone.store(true); }

SetErrorHandler setErrorHandler(void* library) {
    return reinterpret_cast<SetErrorHandler>(::dlsym(library, "XSetErrorHandler"));
}

SetConnectionEndHandler setConnectionEndHandler(void* library) {
    return reinterpret_cast<SetConnectionEndHandler>(::dlsym(library, "XSetIOErrorHandler"));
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
    watchedDisplay.store(nullptr);
    connectionGone.store(false);
    const ErrorHandler previous = set(onError);
    previousHandler.store(previous == onError ? nullptr : previous);
    previous_ = reinterpret_cast<void*>(previous);
    if (const SetConnectionEndHandler setEnd = setConnectionEndHandler(library_)) {
        const ConnectionEndHandler before = setEnd(onConnectionEnd);
        previousConnectionHandler.store(before == onConnectionEnd ? nullptr : before);
        previousConnection_ = reinterpret_cast<void*>(before);
    }
}

X11WindowWatch::~X11WindowWatch() {
    if (!library_) return;
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    // Only this watch's handler is taken away: one put in place since stays.
    const SetErrorHandler set = setErrorHandler(library_);
    const ErrorHandler current = set(reinterpret_cast<ErrorHandler>(previous_));
    if (current != onError) set(current);
    if (const SetConnectionEndHandler setEnd = setConnectionEndHandler(library_)) {
        const ConnectionEndHandler currentEnd = setEnd(reinterpret_cast<ConnectionEndHandler>(previousConnection_));
        if (currentEnd != onConnectionEnd) setEnd(currentEnd);
    }
    watchedWindow.store(0);
    watchedDisplay.store(nullptr);
    previousHandler.store(nullptr);
    previousConnectionHandler.store(nullptr);
    ::dlclose(library_);
}

// Jumping out of Xlib's IO error handler is sound here. libX11 (1.8, _XIOError) calls it with the
// display's lock released: the display stays locked "by the user" for this thread, which holds up
// only other threads on that dead connection, and SDL uses its connections on this thread alone
// while it makes a window. xcb holds no lock then (it releases its own before returning, and around
// handing the socket back to Xlib); Xlib's and its extensions' global locks guard their lists only,
// never a request; SDL takes no lock of its own while it opens its video or makes a window. What is
// jumped over is SDL's and Xlib's C frames and the step's, none holding anything to destroy. What
// is left behind is SDL's video half made on a dead connection, and its memory: the program ends.
bool X11WindowWatch::makeSurviving(void (*step)(void*) noexcept, void* context) {
    if (!library_) {
        step(context);
        return true;
    }
    sigjmp_buf back;
    // No signal mask to restore: the handler is called from Xlib, not from a signal.
    if (sigsetjmp(back, 0) != 0) return false;
    makingWindow = &back;
    step(context);
    makingWindow = nullptr;
    return true;
}

void X11WindowWatch::watch(SDL_Window* window) {
    if (!library_ || window == nullptr) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    watchedWindow.store(info.info.x11.window);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // libX11 1.7 and later let a connection's end return to the program; before, it always exits.
    const auto setExit = reinterpret_cast<SetConnectionExitHandler>(::dlsym(library_, "XSetIOErrorExitHandler"));
    if (setExit == nullptr) return;
    setExit(info.info.x11.display, onConnectionLost, nullptr);
    watchedDisplay.store(info.info.x11.display);
    display_ = info.info.x11.display;
}

void X11WindowWatch::beforeDestroying(SDL_Window* window) {
    if (!connectionLost() || window == nullptr) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // Only the client's own queue is touched: nothing goes to the server.
    using PutBackEvent = int (*)(Display*, XEvent*);
    const auto putBack = reinterpret_cast<PutBackEvent>(::dlsym(library_, "XPutBackEvent"));
    if (putBack == nullptr) return;
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = info.info.x11.display;
    unmapped.xunmap.event = info.info.x11.window;
    unmapped.xunmap.window = info.info.x11.window;
    putBack(info.info.x11.display, &unmapped);
}

bool X11WindowWatch::videoMayClose() const {
    if (!connectionLost() || display_ == nullptr) return true;
    // A connection of its own tells whether the server is still there.
    using OpenDisplay = Display* (*)(const char*);
    using CloseDisplay = int (*)(Display*);
    const auto open = reinterpret_cast<OpenDisplay>(::dlsym(library_, "XOpenDisplay"));
    const auto close = reinterpret_cast<CloseDisplay>(::dlsym(library_, "XCloseDisplay"));
    if (open == nullptr || close == nullptr) return false;
    Display* probe = open(DisplayString(static_cast<Display*>(display_)));
    if (probe == nullptr) return false;
    close(probe);
    return true;
}

void X11WindowWatch::handle(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return;
    const SDL_SysWMmsg& message = *event.syswm.msg;
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = message.msg.x11.event;
    const unsigned long watched = watchedWindow.load();
    if (watched != 0 && x.type == DestroyNotify && x.xdestroywindow.window == watched) windowGone.store(true);
}

bool X11WindowWatch::destroyed() const { return library_ != nullptr && (windowGone.load() || connectionGone.load()); }

bool X11WindowWatch::connectionLost() const { return library_ != nullptr && connectionGone.load(); }

}  // namespace platform
