#pragma once

#include <type_traits>

struct SDL_Window;
union SDL_Event;

namespace platform {

// Notices when the X window under an SDL window goes away without the host closing it: destroyed by
// another client (`xdotool windowclose`), or its connection to the X server lost (a window manager's
// force close, `xdotool windowkill`, xkill, the server ending). Xlib's default answer to either is to
// end the process at once: to the errors that follow a destroyed window, every request about it
// failing, and to a connection's end, which it calls fatal. While the watch lives those errors are
// taken as the window's end instead, and so is its DestroyNotify (the host passes SDL's system
// events on). Other errors never end the process: they go to a handler the program installed
// before, or are dropped (Xlib's own would end the process, for an error about a window manager's
// frame that went as the manager left, say). The ends of other connections outside the host's calls
// of SDL go to the handler that was there before.
//
// Every call of SDL on the window's display goes through callSurviving(): a connection that ends
// under one comes back there, and from then on nothing of SDL's video runs in this process again.
// Make the watch before SDL opens its video (SDL keeps the error handler it finds and puts it back
// when it closes the display, whose last errors then still come here), give it the window once made,
// and let the watch go after SDL has closed its video. Without an X display it does nothing. One
// watch at a time: the handlers and what they found are the process's, so a second one while one
// lives is a std::logic_error, made before it touches any of that.
class X11WindowWatch {
public:
    X11WindowWatch();
    ~X11WindowWatch();
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;

    // Runs `step(context)`, calls of SDL on the window's display (opening the video, making the
    // window, its events, its frames, its end): false when a connection to the X server ended under
    // it, or had ended before (then `step` is not run). Xlib would answer the end by ending the
    // process, or, told to return, by handing SDL failed replies that SDL reads through; it comes
    // back here instead, on the thread of the call (X11WindowWatch.cpp tells why that is safe). SDL's
    // video is then left as it is on a dead connection, never used nor closed again in this process
    // (videoLeftBehind()); a shared-memory segment SDL made in that very call and had not yet marked
    // for removal is marked then, so that it goes with the process (SdlSharedMemory). `step` holds nothing that needs
    // destroying while it calls SDL, and throws nothing; one step at a time on a thread.
    bool callSurviving(void (*step)(void*) noexcept, void* context);
    // callSurviving() with `call` as the step: it holds nothing that needs destroying while it calls
    // SDL, and throws nothing.
    template <class Call>
    bool survive(Call&& call) {
        using Step = std::remove_reference_t<Call>;
        return callSurviving([](void* step) noexcept { (*static_cast<Step*>(step))(); }, &call);
    }
    // The window to watch, when SDL shows it on X11.
    void watch(SDL_Window* window);
    // An event SDL handed on (SDL_SYSWMEVENT).
    void handle(const SDL_Event& event);
    // The window is gone: someone else destroyed it, or its connection was lost.
    bool destroyed() const;
    // The window's connection to the X server was lost: nothing more may be asked of SDL's video.
    bool connectionLost() const;
    // The connection was closed by xcb for want of memory rather than ended by the server.
    bool ranOutOfMemory() const;
    // SDL's video is left as it is, for good: a window destroyed elsewhere is never handed to SDL's
    // hide or destroy (SDL would wait for ever for the unmapping of a window that is gone), nor to
    // the closing of its video, which destroys every window.
    static void leaveVideoBehind();
    // Whether a connection ended under SDL earlier in this process, leaving its video half used on a
    // dead connection, or a window destroyed elsewhere was left with it: no window can be made again
    // (SDL would close that display, wait for ever for its lock or for the gone window).
    static bool videoLeftBehind();

private:
    void* library_ = nullptr;             // libX11, loaded for as long as the watch's handlers may be called
    void* xlibXcbLibrary_ = nullptr;      // libX11-xcb and libxcb, which tell why a connection closed
    void* xcbLibrary_ = nullptr;
    void* previous_ = nullptr;            // the error handler before this watch's
    void* previousConnection_ = nullptr;  // the handler of a connection's end before this watch's
};

}  // namespace platform
