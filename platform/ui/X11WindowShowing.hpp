#pragma once

struct SDL_Window;

namespace platform {

class X11WindowWatch;

// Shows a window SDL made hidden on X11: asks the server to map it, again and again, until it is
// mapped. SDL's own showing sends one map request and waits for the window's MapNotify without a
// bound, and a window manager that is taking the screen drops the requests that come meanwhile
// (openbox does): the window stayed unmapped and the program waited for ever. Every call on the
// display goes through the watch, so the server ending meanwhile comes back as such. Without a
// window manager, the shown window takes the keyboard focus, as SDL's showing gives it.
class X11WindowShowing {
public:
    enum class Outcome {
        shown,
        notX11,             // SDL shows it
        connectionEnded,    // the server went away meanwhile
        destroyedElsewhere  // another client destroyed it meanwhile
    };
    static Outcome show(SDL_Window* window, X11WindowWatch& watch);
};

}  // namespace platform
