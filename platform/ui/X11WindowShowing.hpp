#pragma once

#include <chrono>
#include <memory>
#include <optional>

struct SDL_Window;

namespace platform {

class X11WindowWatch;

// Shows a window SDL made hidden on X11, from the host's turns: asks the server to map it, and asks
// again until it is mapped. SDL's own showing sends one map request and waits for the window's
// MapNotify without a bound, and a window manager that is taking the screen drops the requests that
// come meanwhile (openbox does); one that hangs never answers at all. Nothing waits here: the host
// goes on serving its main queue (the flow, its time limit, its close) whether or not the window is
// on the screen yet, and it shows whenever the window manager maps it. When it has not after a few
// seconds, one line on standard error says what the window waits for. Every call on the display
// goes through the watch, so the server ending meanwhile comes back as such. Without a window
// manager, the shown window takes the keyboard focus, as SDL's showing gives it.
class X11WindowShowing {
public:
    using Clock = std::chrono::steady_clock;
    enum class Outcome {
        shown,
        waiting,            // not mapped yet: turn() again within timeUntilDue()
        notX11,             // SDL shows it
        connectionEnded,    // the server went away meanwhile
        destroyedElsewhere  // another client destroyed it meanwhile
    };
    // Nothing is asked of the server yet.
    X11WindowShowing(SDL_Window* window, X11WindowWatch& watch);
    ~X11WindowShowing();
    X11WindowShowing(const X11WindowShowing&) = delete;
    X11WindowShowing& operator=(const X11WindowShowing&) = delete;

    // Looks whether the window is mapped, when a look is due, and asks for the map again when that
    // is due: the first turn asks at once.
    Outcome turn();
    // How long the host may wait before the next turn; none once no turn is needed.
    std::optional<std::chrono::milliseconds> timeUntilDue() const;

private:
    struct Xlib;
    Outcome look(Clock::time_point now);
    std::unique_ptr<Xlib> x_;
    X11WindowWatch& watch_;
    bool shown_ = false;
    bool said_ = false;  // the line about the wait has been printed
    std::optional<Clock::time_point> firstAsked_;
    Clock::time_point lastAsked_{};
    Clock::time_point nextLook_{};
};

}  // namespace platform
