#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/ui/WindowPlacement.hpp"

struct SDL_Window;

namespace platform {

class X11WindowWatch;

// The frame a window manager puts around a window SDL made on X11 (a title bar, borders), learnt
// before anything is drawn in the window, so that the window with its frame can be placed wholly on
// the screen. A window manager that offers to tell it (EWMH: _NET_REQUEST_FRAME_EXTENTS among what
// it supports) is asked for the window still unmapped, and answers in _NET_FRAME_EXTENTS; another
// (twm speaks no EWMH; fluxbox lists the request but answers only for a window it manages) is
// measured once it has put the mapped window into its frame: the root's child that holds the
// window, border included. Every wait is bounded, for a window manager may be taking the screen
// (and drop the requests meanwhile) or hang: the frame is then unknown, and nothing waits further.
// Every call on the display goes through the watch, so the server ending meanwhile comes back as
// such.
class X11WindowFrame {
public:
    enum class Outcome {
        learnt,             // frame() holds it
        noWindowManager,    // nothing frames the window (or it is not on X11): no frame
        unanswered,         // not told, or not framed, in time: unknown
        connectionEnded,    // the server went away meanwhile
        destroyedElsewhere, // another client destroyed the window meanwhile
        gaveWay             // the program was asked to end meanwhile: unknown, and nothing more waited for
    };
    // Nothing is asked of the server yet. Between two looks at the window manager, `meanwhile` runs
    // (the host serves its main queue, so that waiting for the window manager holds nothing up) and
    // says whether to go on waiting: false once the program has been asked to end, which ends the
    // wait at once (`gaveWay`). What it throws comes out of the call that waited.
    X11WindowFrame(SDL_Window* window, X11WindowWatch& watch, std::function<bool()> meanwhile = {});
    ~X11WindowFrame();
    X11WindowFrame(const X11WindowFrame&) = delete;
    X11WindowFrame& operator=(const X11WindowFrame&) = delete;

    // For the window not yet mapped: asks the window manager for its frame when it offers to tell
    // it, waiting at most `bound` for the answer. `unanswered` when it offers nothing or says
    // nothing in time: the frame is then to be measured once the window is mapped.
    Outcome ask(std::chrono::milliseconds bound);
    // For the window asked to be mapped: measures the frame once the window manager has put the
    // window into it and shown it, waiting at most `bound`.
    Outcome measure(std::chrono::milliseconds bound);
    const WindowPlacement::Frame& frame() const { return frame_; }

    // Puts the frame's top-left corner at (x, y) of the screen. Asked as the window's position, which
    // a window manager takes for the frame's corner (north-west gravity, ICCCM) when it maps the
    // window. A window it frames already is moved by what each window manager makes of a request
    // (openbox the frame's corner, twm the corner inside its border): looked at, and asked again
    // once by what it missed, each look waiting at most `bound`.
    Outcome moveTo(int x, int y, std::chrono::milliseconds bound);

private:
    struct Xlib;
    Outcome ended() const;
    // Between two looks: `meanwhile_`, then a short sleep; false, at once, when the wait gives way.
    bool pause() const;
    std::unique_ptr<Xlib> x_;
    X11WindowWatch& watch_;
    std::function<bool()> meanwhile_;
    WindowPlacement::Frame frame_{};
};

}  // namespace platform
