#pragma once

struct SDL_Window;
union SDL_Event;

namespace platform {

// Notices when the X window under an SDL window is destroyed by another client (a window manager's
// kill, `xdotool windowclose`). Xlib's default answer to the errors that follow, every request
// about that window failing, is to end the process at once; while the watch lives those errors are
// taken as the window's end instead, and so is its DestroyNotify (the host passes SDL's system
// events on). Other errors go to the handler that was there before.
//
// Make the watch before SDL opens its video (SDL keeps the error handler it finds and puts it back
// when it closes the display, whose last errors then still come here), give it the window once it
// is made, and let it go after SDL has closed its video. Without an X display it does nothing. One
// watch at a time.
class X11WindowWatch {
public:
    X11WindowWatch();
    ~X11WindowWatch();
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;

    // The window to watch, when SDL shows it on X11.
    void watch(SDL_Window* window);
    // An event SDL handed on (SDL_SYSWMEVENT).
    void handle(const SDL_Event& event);
    // The window is gone: someone else destroyed it.
    bool destroyed() const;

private:
    void* library_ = nullptr;   // libX11, loaded for as long as the watch's handler may be called
    void* previous_ = nullptr;  // the error handler before this watch's
};

}  // namespace platform
