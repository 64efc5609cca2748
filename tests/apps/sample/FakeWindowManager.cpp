/*
 * Runs a minimal X window manager in a forked child, so a test can see how its windows behave when
 * framed and where they first asked to be moved. The constructor forks, and the child takes the
 * redirection of the root window, reports success with one byte through a pipe, then handles
 * events until it is killed. Results come back through the atomics behind seen_, which must be
 * memory shared across the fork, or the child's stores would never reach the test.
 */
#include "tests/apps/sample/FakeWindowManager.hpp"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>

#include "tests/support/TimeLimits.hpp"

namespace ovrix::testing {

namespace {

// Another client holding the screen's redirection is the one error that matters: the windows
// that go away under the frames bring the others.
bool refused = false;

// Returning lets the child carry on, where Xlib's default handler would end the process.
int noteRefusal(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) refused = true;
    return 0;
}

[[noreturn]] void manage(Display* display, std::atomic<int>& movesAsked, std::atomic<int>& movedX, std::atomic<int>& movedY) {
    const Window root = DefaultRootWindow(display);
    std::map<Window, Window> frameOf;
    while (true) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            const Window window = event.xmaprequest.window;
            // A window mapped again keeps the frame it has.
            if (frameOf.contains(window)) {
                XMapWindow(display, window);
                continue;
            }
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, window, &attributes) == 0) continue;
            // Attributes give the size without the border: 100 wide with a border of 2 takes 104
            // in the frame, plus kSide on either side.
            const int width = attributes.width + 2 * attributes.border_width;
            const int height = attributes.height + 2 * attributes.border_width;
            const Window frame = XCreateSimpleWindow(display, root, 0, 0, static_cast<unsigned>(width + 2 * FakeWindowManager::kSide),
                                                     static_cast<unsigned>(height + FakeWindowManager::kTitleBar + FakeWindowManager::kSide),
                                                     0, 0, 0);
            // The window's own requests come here once it is in the frame.
            XSelectInput(display, frame, SubstructureRedirectMask | SubstructureNotifyMask);
            XReparentWindow(display, window, frame, FakeWindowManager::kSide, FakeWindowManager::kTitleBar);
            // The frame is mapped last, so both appear together.
            XMapWindow(display, window);
            XMapWindow(display, frame);
            frameOf[window] = frame;
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& asked = event.xconfigurerequest;
            const auto framed = frameOf.find(asked.window);
            if (framed == frameOf.end()) {
                // Unframed windows get just what they asked for, as the mask is passed on
                // unchanged.
                XWindowChanges changes{asked.x, asked.y, asked.width, asked.height, asked.border_width, asked.above, asked.detail};
                XConfigureWindow(display, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
            } else if ((asked.value_mask & (CWX | CWY)) != 0) {
                // Moves are recorded, not carried out, and only the first one's position is kept.
                // The count goes up after both coordinates are stored, so a reader who sees it
                // above zero finds them filled in.
                if (movesAsked.load() == 0) {
                    movedX.store(asked.x);
                    movedY.store(asked.y);
                }
                movesAsked.fetch_add(1);
            } else if ((asked.value_mask & (CWWidth | CWHeight)) != 0) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display, asked.window, &attributes) == 0) continue;
                // A dimension not asked for keeps its current value: asking only for width 300 on
                // a 200 by 100 window gives 300 by 100.
                const int width = (asked.value_mask & CWWidth) != 0 ? asked.width : attributes.width;
                const int height = (asked.value_mask & CWHeight) != 0 ? asked.height : attributes.height;
                XResizeWindow(display, asked.window, static_cast<unsigned>(width), static_cast<unsigned>(height));
                XResizeWindow(display, framed->second,
                              static_cast<unsigned>(width + 2 * attributes.border_width + 2 * FakeWindowManager::kSide),
                              static_cast<unsigned>(height + 2 * attributes.border_width + FakeWindowManager::kTitleBar +
                                                    FakeWindowManager::kSide));
            }
        }
    }
}

}  // namespace

FakeWindowManager::FakeWindowManager(const std::string& display) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    // A test that hangs or dies leaves it no longer than its X server, or this bound.
    const unsigned limit = alarmSeconds(300);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::alarm(limit);
        ::close(ready[0]);
        Display* connection = XOpenDisplay(display.c_str());
        // _exit keeps the child from running the exit handlers it inherited from the test.
        if (connection == nullptr) ::_exit(3);
        XSetErrorHandler(noteRefusal);
        XSelectInput(connection, DefaultRootWindow(connection), SubstructureRedirectMask | SubstructureNotifyMask);
        // Errors arrive asynchronously, so refused means nothing until this round trip is done.
        XSync(connection, False);
        if (refused) ::_exit(4);
        const char yes = 1;
        if (::write(ready[1], &yes, 1) != 1) ::_exit(5);
        ::close(ready[1]);
        manage(connection, seen_->movesAsked, seen_->x, seen_->y);
    }
    ::close(ready[1]);
    // The read can see the end of the pipe only because this process has closed its own write end.
    char answer = 0;
    // Nothing comes when it could not take the screen: its end closes the pipe.
    manages_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
}

FakeWindowManager::~FakeWindowManager() {
    // A pid of 0 or -1 would make kill signal a whole group of processes.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::optional<FakeWindowManager::Position> FakeWindowManager::firstMoveAsked() const {
    // The count is read before the coordinates, matching the order in which manage stores them.
    if (seen_->movesAsked.load() == 0) return std::nullopt;
    return Position{seen_->x.load(), seen_->y.load()};
}

}  // namespace ovrix::testing
