#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/Export.hpp"
#include "platform/graphics/Bitmap.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/FrameBuffers.hpp"
#include "platform/ui/DamageRegion.hpp"
#include "platform/ui/TouchPacer.hpp"
#include "platform/ui/Window.hpp"

namespace platform {

enum class WindowHostError { videoUnavailable, windowCreationFailed, doesNotFit };
OVRIX_API std::string_view describe(WindowHostError error);

// How long the window's start waits at most for its window manager, which answers within
// milliseconds when it answers at all (one taking the screen, or hung, never does): to tell the frame
// it will give the window, to frame the window once shown, to settle each move.
struct WindowManagerWaits {
    std::chrono::milliseconds frameTold{250};
    std::chrono::milliseconds framed{1000};
    std::chrono::milliseconds moved{250};
};

struct WindowHostOptions {
    std::string title = "OvrixKit";
    Size size{390, 844};                // points: a phone in portrait
    EdgeInsets safeArea{47, 0, 34, 0};  // status bar and home indicator of that phone
    WindowManagerWaits windowManagerWaits{};
    // Whether the program has been asked to end (an ending signal came): looked at on the thread that
    // makes the host, before and between the looks of those waits, which give way to it at once (the
    // window is then placed as if it had no frame). None: each wait runs to its answer or its bound.
    std::function<bool()> endingAsked{};
    // Pixels per point; 0 takes the display's factor, or the largest scale at which the window with
    // its window manager's frame fits the screen's usable area when it would not at that factor.
    double scale = 0;
};

struct KeyEvent {
    std::string key;  // the key's name ("Space", "Return", "A", ...)
    bool down = true;
};

// Shows a key window in a real window (SDL2) and serves the main run loop: window events, blocks
// posted to the main queue (the run loop's wake-up handler wakes the event wait) and timers. Frames
// are paced to the display: one is drawn when something asked for one or anything animates, and
// at most one per refresh of the display (its refresh rate, 60 Hz when it tells none), on the
// current clock; requests that come sooner wait for the next refresh and share its frame. With
// nothing to draw the host sleeps in the event wait. The mouse acts as one touch: the left button down begins it, motion
// with the button held moves it, the button up ends it, and the pointer leaving the window or the
// window losing focus cancels it; moves and lifts reach the window at most once per frame
// (TouchPacer). Views laid over the key window (overlays such as an emitter) are subviews added after
// the root controller's view. The window is on the screen once the display's window manager maps
// it, which the host asks for from its turns (the first from the constructor): nothing waits for it
// beyond the bounded wait for its frame (below), and the window is served, drawn and closed the same
// before and after (a window manager may be slow to map it, or hang). While the
// host lives it is the system's idle timer
// (`device::IdleTimer::shared()`): disabling it keeps the screen awake (no screensaver).
//
// Throws TypedError<WindowHostError> when no window is to be had: `videoUnavailable` when the
// display the environment names (WAYLAND_DISPLAY, DISPLAY) cannot be opened or there is none (SDL's
// drivers that show nothing count only when SDL_VIDEODRIVER asks for them), when its connection
// ends (the X server going away) before the window is made and watched, or when an earlier window
// of this process was lost to its display (its connection ended under SDL, or another client
// destroyed it: SDL's video is left with it, and only a new process can show a window);
// `windowCreationFailed` when another host of this process lives (one at a time); `doesNotFit` when
// the window at the scale asked for, with the frame its window manager adds, is larger than the
// screen's usable area (the message names the largest scale that fits so). A refused host takes
// nothing and changes nothing of the process. On a screen the window with its frame is centred in
// that area (the work area the window manager publishes, else the screen), wholly inside it: on X11
// the frame is asked of the window manager for the window still unmapped, else measured once it has
// framed the window, and the window moved, or made smaller at the display's factor, before the
// constructor returns (X11WindowFrame). Each of those waits is bounded (WindowManagerWaits), gives way
// at once to an ending the program was asked for (`endingAsked`), and serves the main queue meanwhile,
// as the host's turns serve it (what a block throws comes out of the constructor): a window manager
// that does not answer in time (taking the screen, or hung) leaves the window placed as if it had no
// frame, and holds up nothing posted meanwhile. Once the window is up, its connection's end is the window closed; a connection xcb closed for want of memory is std::bad_alloc, from the
// constructor or once from runOnce(), and SDL's connections that could not be made for want of file
// descriptors a PosixError (EMFILE, ENFILE): running out (isExhaustion), not a display that cannot
// be opened. A window SDL gives no surface to draw into (its first, made by the constructor for an
// accelerated framebuffer and otherwise by the first frame, or one made anew) is never drawn into
// silence: SDL out of memory is std::bad_alloc, any other refusal `videoUnavailable` with SDL's
// reason, from the constructor, drawFrame() or runOnce().
class OVRIX_API WindowHost {
public:
    explicit WindowHost(WindowHostOptions options = {});
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    const std::shared_ptr<Window>& window() const { return window_; }
    double scale() const { return scale_; }
    // Whether the window shows on a display: not under SDL's drivers that draw it into memory
    // (dummy, offscreen), which only SDL_VIDEODRIVER asks for.
    bool isOnADisplay() const { return onADisplay_; }
    void setKeyHandler(std::function<void(const KeyEvent&)> handler) { keyHandler_ = std::move(handler); }
    void setTitle(const std::string& title);

    // Serves until the window is closed or stop() is called.
    void run();
    // Serves until `done()` holds (checked after every turn) or the window is closed.
    void runUntil(const std::function<bool()>& done);
    // One turn: waits at most `waitMilliseconds` for an event, handles what came, runs the main
    // queue and draws if a frame is wanted and the display is due one. False once the window was
    // closed.
    bool runOnce(int waitMilliseconds);
    void stop() { stopped_ = true; }

    // Draws the window now, whatever the pacing: only the pixels that changed when that can be told
    // (below).
    void drawFrame();
    // Seconds between two refreshes of the display the window is on.
    TimeInterval frameInterval() const { return frameInterval_; }
    // The pixels the last frame drew again.
    const DamageRegion& lastDamage() const { return lastDamage_; }
    // The last frame drawn (pixels = points × scale).
    const Bitmap& lastFrame() const { return lastFrame_; }
    std::size_t framesDrawn() const { return framesDrawn_; }

private:
    void paint(Canvas& canvas, const DamageRegion& damage);
    struct Impl;
    void handle(const void* event);
    Point pointOf(int x, int y) const;
    // Seconds until the next frame may be drawn, when one is wanted (0: now); nothing otherwise.
    std::optional<TimeInterval> timeUntilFrame() const;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<Window> window_;
    double scale_ = 1;
    std::function<void(const KeyEvent&)> keyHandler_;
    Bitmap lastFrame_;
    std::optional<FrameBuffers> frames_;  // the window's pixels, kept from frame to frame
    Size canvasSize_;
    DamageRegion lastDamage_;
    const void* shownSurface_ = nullptr;  // the window surface the last frame went to
    bool surfaceStale_ = false;           // a window event may have lost what the surface showed
    std::size_t framesDrawn_ = 0;
    TimeInterval frameInterval_ = 1.0 / 60;
    std::optional<TimePoint> lastFrameBegun_;  // on the current clock
    bool stopped_ = false;
    bool closed_ = false;
    bool onADisplay_ = true;
    TouchPacer touches_{[this](Window::TouchPhase phase, Point point) { window_->sendTouch(phase, point); }};
};

}  // namespace platform
