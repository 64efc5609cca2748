#include "platform/ui/SdlVideoOpening.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <new>
#include <string_view>
#include <vector>

#include "platform/foundation/Exhaustion.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/ui/WindowHost.hpp"
#include "platform/ui/X11WindowWatch.hpp"

namespace platform {

namespace {

std::string environmentValue(const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr ? value : "";
}

// The video drivers the environment names a display for; empty when it names none.
std::string driversNamed() {
    std::string drivers;
    if (!environmentValue("WAYLAND_DISPLAY").empty()) drivers = "wayland";
    if (!environmentValue("DISPLAY").empty()) drivers += drivers.empty() ? "x11" : ",x11";
    return drivers;
}

// SDL's video drivers that show a window without a display named in the environment: not X11's or
// Wayland's, which would look for one (Wayland's saying so on standard error), nor those that show
// nothing. Empty when SDL has none.
std::string driversNeedingNoDisplay() {
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i) ? SDL_GetVideoDriver(i) : "";
        if (driver.empty() || driver == "x11" || driver == "wayland" || driver == "offscreen" || driver == "dummy" ||
            driver == "evdev") {
            continue;
        }
        drivers += drivers.empty() ? driver : "," + driver;
    }
    return drivers;
}

// How the error about a driver SDL_VIDEODRIVER asks for begins.
constexpr std::string_view kDriverAskedForPrefix = "SDL_VIDEODRIVER=";

// SDL's video opens two connections to an X display (the window's, and one of its own to wake its
// event wait); a Wayland display takes one.
constexpr int kDescriptorsSdlOpens = 2;

// EMFILE or ENFILE when the process cannot open `wanted` more descriptors now, else 0. Asked after
// SDL failed to open its video: SDL's own errno does not survive its way out.
int descriptorShortageFor(int wanted) {
    std::vector<int> opened;
    int shortage = 0;
    for (int i = 0; i < wanted && shortage == 0; ++i) {
        const int descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0) opened.push_back(descriptor);
        if (descriptor < 0 && isDescriptorShortage(errno)) shortage = errno;
    }
    for (const int descriptor : opened) ::close(descriptor);
    return shortage;
}

// The displays the environment names for the drivers SDL_VIDEODRIVER asks for ("DISPLAY=:1" for
// x11), when it asks for no other: a driver of a named display that cannot serve is that display not
// opening. Empty when it asks for any other driver.
std::string displaysOfDriversAskedFor(const std::string& asked) {
    std::string displays;
    std::size_t from = 0;
    while (from <= asked.size()) {
        const std::size_t comma = std::min(asked.find(',', from), asked.size());
        std::string driver = asked.substr(from, comma - from);
        // SDL matches driver names whatever their case.
        for (char& c : driver) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const char* variable = driver == "x11" ? "DISPLAY" : driver == "wayland" ? "WAYLAND_DISPLAY" : nullptr;
        const std::string value = variable != nullptr ? environmentValue(variable) : "";
        if (value.empty()) return "";
        const std::string display = std::string(variable) + "=" + value;
        if (displays.find(display) == std::string::npos) displays += (displays.empty() ? "" : ", ") + display;
        from = comma + 1;
    }
    return displays;
}

// Whether every driver SDL_VIDEODRIVER asks for is X11's, which opens the display DISPLAY names and
// no other.
bool onlyX11AskedFor(const std::string& asked) {
    std::size_t from = 0;
    while (from <= asked.size()) {
        const std::size_t comma = std::min(asked.find(',', from), asked.size());
        std::string driver = asked.substr(from, comma - from);
        for (char& c : driver) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (driver != "x11") return false;
        from = comma + 1;
    }
    return true;
}

}  // namespace

bool SdlVideoOpening::saysTheDriverAskedForCannotServe(const TypedError<WindowHostError>& error) {
    return error.code() == WindowHostError::videoUnavailable && error.detail().starts_with(kDriverAskedForPrefix);
}

std::string SdlVideoOpening::displayNamed() {
    std::string named;
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const std::string value = environmentValue(name);
        if (value.empty()) continue;
        if (!named.empty()) named += ", ";
        named += std::string(name) + "=" + value;
    }
    return named;
}

SdlVideoOpening SdlVideoOpening::open(X11WindowWatch& watch) {
    SdlVideoOpening opening;
    opening.driverAskedFor = !environmentValue("SDL_VIDEODRIVER").empty();
    const std::string drivers = driversNamed();
    if (!opening.driverAskedFor) {
        const std::string tried = drivers.empty() ? driversNeedingNoDisplay() : drivers;
        if (tried.empty()) raise(WindowHostError::videoUnavailable, "the environment names no display (DISPLAY, WAYLAND_DISPLAY)");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, tried.c_str());
    }
    int initialized = -1;
    const bool opened = watch.survive([&] { initialized = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); });
    if (!opening.driverAskedFor) SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    if (!opened && watch.ranOutOfMemory()) throw std::bad_alloc();
    // A connection that could not be made for want of descriptors is running out, not a display
    // that cannot be opened.
    if (opened && initialized != 0 && !drivers.empty()) {
        if (const int shortage = descriptorShortageFor(kDescriptorsSdlOpens)) throw PosixError(shortage, displayNamed());
    }
    // A display whose connection ended while SDL opened it is one that cannot be opened.
    if (!opened || initialized != 0) {
        if (opening.driverAskedFor) {
            const std::string asked = environmentValue("SDL_VIDEODRIVER");
            const std::string displays = displaysOfDriversAskedFor(asked);
            if (!displays.empty()) raise(WindowHostError::videoUnavailable, displays + " cannot be opened");
            // X11's driver without a display to open: what is missing is the display, not the driver.
            if (onlyX11AskedFor(asked) && environmentValue("DISPLAY").empty()) {
                raise(WindowHostError::videoUnavailable, "DISPLAY is not set, and SDL_VIDEODRIVER=" + asked + " asks for an X display");
            }
            // The driver asked for is what failed, whatever display is named: SDL says why.
            raise(WindowHostError::videoUnavailable,
                  std::string(kDriverAskedForPrefix) + asked + " asks for a video driver that cannot serve here (SDL: " +
                      SDL_GetError() + ")");
        }
        if (drivers.empty()) {
            raise(WindowHostError::videoUnavailable,
                  "the environment names no display (DISPLAY, WAYLAND_DISPLAY), and SDL found no other (" +
                      std::string(SDL_GetError()) + ")");
        }
        raise(WindowHostError::videoUnavailable, displayNamed() + " cannot be opened");
    }
    return opening;
}

}  // namespace platform
