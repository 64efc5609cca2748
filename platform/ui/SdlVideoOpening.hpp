#pragma once

#include <string>

#include "platform/foundation/Error.hpp"

namespace platform {

class X11WindowWatch;
enum class WindowHostError;

// SDL's video and events opened on the display the environment names: Wayland's driver when
// WAYLAND_DISPLAY is set, X11's when DISPLAY is (SDL would otherwise probe every driver it has,
// Wayland's complaining about XDG_RUNTIME_DIR on an X display, and settle on one that shows nothing
// when the named display cannot be opened), else those that show a window without a named display
// (a console's KMSDRM). SDL_VIDEODRIVER, when set, chooses instead.
struct SdlVideoOpening {
    bool driverAskedFor = false;  // SDL_VIDEODRIVER chose the driver

    // Opens SDL's video through `watch`. Throws TypedError<WindowHostError> `videoUnavailable` when
    // the environment names no display and SDL has none, when the display cannot be opened (its
    // connection ending meanwhile included), or when the driver SDL_VIDEODRIVER asks for cannot
    // serve (named, with SDL's reason; a driver of a named display only, x11 for DISPLAY, is that
    // display not opening, and x11 alone without DISPLAY is DISPLAY not set); a PosixError (EMFILE, ENFILE) when SDL could not open
    // its connections for want of file descriptors; std::bad_alloc when xcb closed the connection
    // for want of memory. Leaves SDL's driver choice as it found it.
    static SdlVideoOpening open(X11WindowWatch& watch);
    // Whether `error` is the one above about the driver SDL_VIDEODRIVER asks for, which the person
    // mends in the environment rather than by naming a display.
    static bool saysTheDriverAskedForCannotServe(const TypedError<WindowHostError>& error);
    // What the environment names as the display ("WAYLAND_DISPLAY=…, DISPLAY=…"), for a person to check.
    static std::string displayNamed();
};

}  // namespace platform
