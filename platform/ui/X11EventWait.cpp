#include "platform/ui/X11EventWait.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {

constexpr int kQueuedAlready = 0;  // Xlib's QueuedAlready: count what is queued, read nothing

}  // namespace

X11EventWait::X11EventWait(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    library_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) return;
    eventsQueued_ = reinterpret_cast<int (*)(void*, int)>(::dlsym(library_, "XEventsQueued"));
    const auto connectionNumber = reinterpret_cast<int (*)(void*)>(::dlsym(library_, "XConnectionNumber"));
    display_ = info.info.x11.display;
    if (eventsQueued_ == nullptr || connectionNumber == nullptr) return;
    connection_ = connectionNumber(display_);
    if (connection_ >= 0) wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

X11EventWait::~X11EventWait() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
    if (library_ != nullptr) ::dlclose(library_);
}

void X11EventWait::wakeUp() const {
    if (wakeFd_ < 0) return;
    const std::uint64_t one = 1;
    // A full counter already wakes the wait.
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void X11EventWait::wait(int milliseconds) const {
    if (wakeFd_ < 0) return;
    // Events read from the socket already (by a request that waited for its reply) would not make it
    // readable again.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || eventsQueued_(display_, kQueuedAlready) > 0) return;
    pollfd watched[2] = {{connection_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(watched, 2, milliseconds) > 0 && (watched[1].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
    }
}

}  // namespace platform
