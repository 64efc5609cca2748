#include "platform/ui/X11WindowWatch.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <setjmp.h>

#include <atomic>
#include <stdexcept>

#include "platform/ui/SdlSharedMemory.hpp"

namespace platform {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using ConnectionEndHandler = int (*)(Display*);
using SetConnectionEndHandler = ConnectionEndHandler (*)(ConnectionEndHandler);
using ConnectionExitHandler = void (*)(Display*, void*);
using SetConnectionExitHandler = void (*)(Display*, ConnectionExitHandler, void*);

// The one watch of the process: the handlers below and their state are the process's own.
std::atomic<bool> aWatchLives{false};
std::atomic<unsigned long> watchedWindow{0};
std::atomic<bool> windowGone{false};
// The handler before this watch's, when it is one that a program installed (Xlib's own ends the
// process at any error, and is never called).
std::atomic<ErrorHandler> previousHandler{nullptr};
// The window's connection, once Xlib has been told not to end the process when it ends.
std::atomic<Display*> watchedDisplay{nullptr};
std::atomic<bool> connectionGone{false};
std::atomic<bool> connectionOutOfMemory{false};
std::atomic<ConnectionEndHandler> previousConnectionHandler{nullptr};
// A connection ended under SDL in this process: its video is left as it was, for good.
std::atomic<bool> videoAbandoned{false};
// Where a connection's end goes back to while this thread is in a call of SDL (callSurviving).
thread_local sigjmp_buf* inCallOfSdl = nullptr;
// What tells a Display's xcb side whether it closed for want of memory (libX11-xcb, libxcb).
using XcbConnectionOf = void* (*)(Display*);
using XcbConnectionError = int (*)(void*);
std::atomic<XcbConnectionOf> xcbConnectionOf{nullptr};
std::atomic<XcbConnectionError> xcbConnectionError{nullptr};
constexpr int kXcbClosedForWantOfMemory = 3;  // XCB_CONN_CLOSED_MEM_INSUFFICIENT

// Xlib calls it on whichever thread reads the error (SDL wakes its event wait from other threads).
// An error about the watched window is its end; any other (a window manager's frame destroyed as
// it leaves, a resource of SDL's that went with the window) is dropped, unless a program's own
// handler was there before.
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

// The connection is dead for the host: nothing of SDL's video runs again in this process.
void giveUpTheConnection(Display* display) {
    const XcbConnectionOf connectionOf = xcbConnectionOf.load();
    const XcbConnectionError errorOf = xcbConnectionError.load();
    if (display != nullptr && connectionOf != nullptr && errorOf != nullptr) {
        if (void* connection = connectionOf(display); connection != nullptr && errorOf(connection) == kXcbClosedForWantOfMemory) {
            connectionOutOfMemory.store(true);
        }
    }
    connectionGone.store(true);
    videoAbandoned.store(true);
}

// Xlib calls it first when a connection ends, on the thread that found out, and then the
// connection's exit handler (exit(1), unless told otherwise).
int onConnectionEnd(Display* display) {
    // Inside the host's call of SDL, whichever of SDL's connections it is: Xlib has read the exit
    // handler already, so only not returning keeps the process, and SDL never reads the failed reply.
    if (sigjmp_buf* back = inCallOfSdl) {
        inCallOfSdl = nullptr;
        giveUpTheConnection(display);
        // The frame SDL was sharing with the server when it went goes with the process.
        SdlSharedMemory::markWhatTheCallMade();
        SdlSharedMemory::endCall();
        siglongjmp(*back, 1);
    }
    // The window's own connection found ended elsewhere ends without a word: the host tells what
    // became of the flow.
    if (display != nullptr && display == watchedDisplay.load()) {
        giveUpTheConnection(display);
        return 0;
    }
    const ConnectionEndHandler previous = previousConnectionHandler.load();
    return previous ? previous(display) : 0;
}

// Instead of exit(1): the connection is left dead, and every later call on it returns at once.
void onConnectionLost(Display* display, void*) { giveUpTheConnection(display); }

SetErrorHandler setErrorHandler(void* library) {
    return reinterpret_cast<SetErrorHandler>(::dlsym(library, "XSetErrorHandler"));
}

SetConnectionEndHandler setConnectionEndHandler(void* library) {
    return reinterpret_cast<SetConnectionEndHandler>(::dlsym(library, "XSetIOErrorHandler"));
}

}  // namespace

X11WindowWatch::X11WindowWatch() {
    if (aWatchLives.exchange(true)) throw std::logic_error("one X11WindowWatch at a time in a process");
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
    SdlSharedMemory::install();
    watchedWindow.store(0);
    windowGone.store(false);
    watchedDisplay.store(nullptr);
    connectionGone.store(false);
    connectionOutOfMemory.store(false);
    // Loaded with libX11 by SDL's X11 driver; without them a connection's end is never taken for
    // running out.
    xlibXcbLibrary_ = ::dlopen("libX11-xcb.so.1", RTLD_NOW | RTLD_LOCAL);
    xcbLibrary_ = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (xlibXcbLibrary_ != nullptr && xcbLibrary_ != nullptr) {
        xcbConnectionOf.store(reinterpret_cast<XcbConnectionOf>(::dlsym(xlibXcbLibrary_, "XGetXCBConnection")));
        xcbConnectionError.store(reinterpret_cast<XcbConnectionError>(::dlsym(xcbLibrary_, "xcb_connection_has_error")));
    }
    // Xlib's own handler is the one that setting none puts in place.
    const ErrorHandler previous = set(nullptr);
    const ErrorHandler xlibs = set(onError);
    previousHandler.store(previous == onError || previous == xlibs ? nullptr : previous);
    previous_ = reinterpret_cast<void*>(previous);
    if (const SetConnectionEndHandler setEnd = setConnectionEndHandler(library_)) {
        const ConnectionEndHandler before = setEnd(onConnectionEnd);
        previousConnectionHandler.store(before == onConnectionEnd ? nullptr : before);
        previousConnection_ = reinterpret_cast<void*>(before);
    }
}

X11WindowWatch::~X11WindowWatch() {
    struct LetGo {
        ~LetGo() { aWatchLives.store(false); }
    } letGo;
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
    xcbConnectionOf.store(nullptr);
    xcbConnectionError.store(nullptr);
    if (xcbLibrary_ != nullptr) ::dlclose(xcbLibrary_);
    if (xlibXcbLibrary_ != nullptr) ::dlclose(xlibXcbLibrary_);
    ::dlclose(library_);
}

// Jumping out of Xlib's IO error handler is sound here. libX11 (1.8, _XIOError) calls it with the
// display's lock released: the display stays locked "by the user" for this thread, which holds up
// only other threads on that dead connection, and every call of SDL's video is made on this thread
// and never again once one was left this way. xcb holds no lock then (it releases its own before
// returning, and around handing the socket back to Xlib); Xlib's and its extensions' global locks
// guard their lists only, never a request. SDL takes no lock of its own around a request: its event
// queue's and watchers' locks are held only while events are queued or handed to watchers, none of
// which asks the server anything. What is jumped over is SDL's and Xlib's C frames and the step's,
// none holding anything to destroy. What is left behind is SDL's video part used on a dead
// connection, and its memory: it is never touched again in this process.
bool X11WindowWatch::callSurviving(void (*step)(void*) noexcept, void* context) {
    if (!library_) {
        step(context);
        return true;
    }
    if (connectionGone.load()) return false;
    sigjmp_buf back;
    // No signal mask to restore: the handler is called from Xlib, not from a signal.
    if (sigsetjmp(back, 0) != 0) return false;
    SdlSharedMemory::beginCall();
    inCallOfSdl = &back;
    step(context);
    inCallOfSdl = nullptr;
    SdlSharedMemory::endCall();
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

bool X11WindowWatch::ranOutOfMemory() const { return connectionLost() && connectionOutOfMemory.load(); }

void X11WindowWatch::leaveVideoBehind() { videoAbandoned.store(true); }

bool X11WindowWatch::videoLeftBehind() { return videoAbandoned.load(); }

}  // namespace platform
