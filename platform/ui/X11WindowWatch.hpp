#pragma once

struct SDL_Window;
union SDL_Event;

namespace platform {

// Notices when the X window under an SDL window goes away without the host closing it: destroyed by
// another client (`xdotool windowclose`), or its connection to the X server lost (a window manager's
// force close, `xdotool windowkill`, xkill, the server ending). Xlib's default answer to either is to
// end the process at once: to the errors that follow a destroyed window, every request about it
// failing, and to a connection's end, which it calls fatal. While the watch lives those errors are
// taken as the window's end instead, and so is its DestroyNotify (the host passes SDL's system
// events on); a lost connection is left dead, every later call on it doing nothing. Other errors, and
// the ends of other connections, go to the handlers that were there before.
//
// Make the watch before SDL opens its video (SDL keeps the error handler it finds and puts it back
// when it closes the display, whose last errors then still come here), make the window through
// makeSurviving() and give it the window there, and let the watch go after SDL has closed its
// video. Without an X display it does nothing. One watch at a time.
class X11WindowWatch {
public:
    X11WindowWatch();
    ~X11WindowWatch();
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;

    // Runs `step(context)`, SDL's calls that make the window, up to and including watch(): false when
    // a connection to the X server ended under it, which Xlib would answer by ending the process.
    // SDL opens its connections inside those calls, where no handler can be given to them before
    // their first request, so the end of one comes back here instead (X11WindowWatch.cpp tells why
    // that is safe). SDL's video is then half made on a dead connection: leave it as it is, neither
    // used nor closed, and end the program. `step` holds nothing that needs destroying while it calls
    // SDL; one step at a time, on the thread that makes the window.
    bool makeSurviving(void (*step)(void*) noexcept, void* context);
    // The window to watch, when SDL shows it on X11.
    void watch(SDL_Window* window);
    // Before SDL destroys the window: it waits for the server to say the window was unmapped, which a
    // lost connection never does, so the watch says it in the server's place.
    void beforeDestroying(SDL_Window* window);
    // An event SDL handed on (SDL_SYSWMEVENT).
    void handle(const SDL_Event& event);
    // The window is gone: someone else destroyed it, or its connection was lost.
    bool destroyed() const;
    // The window's connection to the X server was lost: nothing more may be asked of the display.
    bool connectionLost() const;
    // Whether SDL may close its video. Not after the connection was lost to a server that is gone:
    // SDL closes a second connection of its own to it then, and Xlib ends the process at that one's end.
    bool videoMayClose() const;

private:
    void* library_ = nullptr;             // libX11, loaded for as long as the watch's handlers may be called
    void* previous_ = nullptr;            // the error handler before this watch's
    void* previousConnection_ = nullptr;  // the handler of a connection's end before this watch's
    void* display_ = nullptr;             // the window's connection (a Display)
};

}  // namespace platform
