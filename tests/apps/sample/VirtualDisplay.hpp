#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace ovrix::testing {

// An X server of the test's own (Xvfb), on a display number it chooses: the windows of programs
// started with its DISPLAY are real X windows that another client can destroy.
class VirtualDisplay {
public:
    // One screen of `screen` pixels ("1280x1024"); `serverOptions` go to the server as they are
    // ({"-extension", "MIT-SHM"}: a server that shares no memory with its clients, as a remote one).
    explicit VirtualDisplay(const std::string& screen = "640x1024", const std::vector<std::string>& serverOptions = {});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Whether there is an X server to start here.
    static bool available();
    // ":N", or empty when the server did not start.
    const std::string& name() const { return name_; }
    // The server's process.
    pid_t pid() const { return pid_; }
    // What the server is doing: whether it runs (its state) or how it ended, the clients connected now
    // (their processes), the connections it closed before they were set up, and the last lines it
    // logged (it logs each connection and its end). Printed after each failure of a test while the
    // display lives.
    std::string describe() const;
    // Destroys the top-level window titled `title` (framed by a window manager or not) as another
    // client, as `xdotool windowclose` does; false when there is none.
    bool destroyWindow(const std::string& title) const { return destroyWindowOn(name_, title); }
    // The same on the display named `display` (":N"), from a process that only knows its name.
    static bool destroyWindowOn(const std::string& display, const std::string& title);
    // Whether a window manager has put the top-level window titled `title` on the display named
    // `display` into a frame of its own.
    static bool framedOn(const std::string& display, const std::string& title);
    // Waits, as a person looks, until the top-level window titled `title` is in a window manager's
    // frame; false when it is not after `seconds` (on an idle machine: tests/support/TimeLimits.hpp).
    bool waitUntilFramed(const std::string& title, double seconds = 60) const;
    // Whether the top-level window titled `title` on the display named `display` is mapped.
    static bool mappedOn(const std::string& display, const std::string& title);
    // Whether the keyboard focus is on the top-level window titled `title` on the display named
    // `display`, rather than on the root, under the pointer or elsewhere.
    static bool focusedOn(const std::string& display, const std::string& title);
    // Ends the connection of the client that made the top-level window titled `title`, as
    // `xdotool windowkill` and xkill do; false when there is none.
    bool killClient(const std::string& title) const;
    // Presses and lets go the mouse's left button at (x, y) in the top-level window titled `title`,
    // as a person's mouse does (through the server's test extension); false when there is none.
    bool click(const std::string& title, int x, int y) const;
    // Another window takes the keyboard focus from the top-level window titled `title` and gives it
    // back, as a person switching windows does; false when there is no such window. From a process
    // of its own, so that the server ending meanwhile (the program's answer to the focus) ends only
    // that process.
    bool passFocusThrough(const std::string& title) const;
    struct Geometry {
        int x, y, width, height;
        bool operator==(const Geometry&) const = default;
    };
    // Where the top-level window titled `title` is on the screen, in pixels; none when there is no
    // such window.
    std::optional<Geometry> windowGeometry(const std::string& title) const;
    // Where the window titled `title` is with its window manager's frame: the root's child that
    // holds it, border included (the window itself without a window manager).
    std::optional<Geometry> frameGeometry(const std::string& title) const;
    // The area a window may take: the work area the window manager publishes for the current
    // desktop (_NET_WORKAREA), else the whole screen.
    Geometry usableArea() const;
    // Ends the server, as a session's X server ends: every client's connection with it.
    void stop();
    // Stops the server where it stands (SIGSTOP), as a display that hangs or a remote connection that
    // stalls: nothing it is asked is answered until it goes on (SIGCONT).
    void stopAnswering();
    void answerAgain();

    // The window managers a test can start: openbox, which says it runs (a marker on the root
    // window), and twm, which never does and speaks no EWMH; fluxbox and icewm, whose toolbar and
    // taskbar keep a strip at the screen's bottom out of the work area each publishes. Each frames a
    // window with a title bar above it; fluxbox and icewm with settings of the test's own (none of
    // the person's).
    enum class WindowManager { openbox, twm, fluxbox, icewm };
    // Whether there is such a window manager to start here.
    static bool windowManagerAvailable(WindowManager which = WindowManager::openbox);
    // Starts a window manager on the display, as a desktop session starts it, beside the programs
    // that start with it: it takes the screen a moment later, and (openbox) the map requests of the
    // windows shown meanwhile are dropped. It frames the windows mapped from then on, and those it
    // found. True once started.
    bool startWindowManager(WindowManager which = WindowManager::openbox);
    // Starts a window manager and, once it manages the screen (a window of the test's own is framed),
    // stops it where it stands (SIGSTOP), as one that hangs or a desktop frozen while it reloads: the
    // map requests it takes over go unanswered until it answers again (SIGCONT). False when it did
    // not manage the screen within a minute (on an idle machine).
    bool startWindowManagerThatHangs(WindowManager which = WindowManager::openbox);
    void windowManagerAnswersAgain();
    // Waits until the window manager started manages the screen: a window of the test's own is
    // framed, and what it publishes at its start (a work area) is there. False when not within
    // `seconds` (on an idle machine).
    bool waitUntilManaged(double seconds = 60) const;
    // Ends the window manager (SIGTERM, as `openbox --exit` or a session's logout ends it) and waits
    // for its end: the windows it framed are handed back to the root. One that hangs, or has not ended
    // after a few seconds (on an idle machine), is killed.
    void stopWindowManager();
    // Kills the window manager where it stands (SIGKILL, stopped or not), as the out-of-memory killer
    // or `kill -9` does: what it marked on the root window stays.
    void killWindowManager();

private:
    pid_t pid_ = -1;
    pid_t windowManager_ = -1;
    WindowManager windowManagerStarted_ = WindowManager::openbox;
    bool windowManagerStopped_ = false;
    std::string windowManagerSettings_;  // a file (twm's) or a home folder (fluxbox's, icewm's) of the test's own
    std::string name_;
    std::string log_;  // what the server says: a file of the test's own
    // Keeps the display among those a failure describes while it lives, a constructor that throws
    // half-way included.
    struct DescribedOnFailure {
        explicit DescribedOnFailure(const VirtualDisplay* display);
        ~DescribedOnFailure();
        DescribedOnFailure(const DescribedOnFailure&) = delete;
        DescribedOnFailure& operator=(const DescribedOnFailure&) = delete;
        const VirtualDisplay* display;
    };
    DescribedOnFailure describedOnFailure_{this};  // last: let go before the rest
};

}  // namespace ovrix::testing
