#pragma once

struct SDL_Window;

namespace platform {

// The window host's wait for what it must see next, on X11: an event from the window's display or a
// wake-up from another thread. SDL's own wait is woken through a second connection to the display
// of SDL's own, and Xlib ends the process when it finds that connection gone with the server (its
// answer to a connection's end is set per connection, and the host cannot reach that one). This
// wait is woken through a descriptor of its own and touches only the window's connection, which the
// host watches (X11WindowWatch). Inactive without an X11 window: the host then waits in SDL.
class X11EventWait {
public:
    explicit X11EventWait(SDL_Window* window);
    ~X11EventWait();
    X11EventWait(const X11EventWait&) = delete;
    X11EventWait& operator=(const X11EventWait&) = delete;

    bool isActive() const { return wakeFd_ >= 0; }
    // From any thread: the wait returns now, or the next one does at once.
    void wakeUp() const;
    // Main thread: until the display has something to read, wakeUp() is called, or `milliseconds`
    // pass. Returns at once when events are already queued, in SDL or in Xlib.
    void wait(int milliseconds) const;

private:
    void* library_ = nullptr;  // libX11, as SDL's X11 driver loads it
    void* display_ = nullptr;  // the window's connection (a Display)
    int (*eventsQueued_)(void*, int) = nullptr;
    int connection_ = -1;  // the connection's socket
    int wakeFd_ = -1;      // an eventfd
};

}  // namespace platform
