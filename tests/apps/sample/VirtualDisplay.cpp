#include "tests/apps/sample/VirtualDisplay.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/apps/sample/SampleProgram.hpp"

namespace ovrix::testing {

namespace {

constexpr const char* kServer = "/usr/bin/Xvfb";

}  // namespace

bool VirtualDisplay::available() { return ::access(kServer, X_OK) == 0; }

VirtualDisplay::VirtualDisplay() {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    // Xvfb writes its display number to descriptor 3 once it accepts clients. What it says goes
    // nowhere: a server started beside another one says it tried a display that was taken, and would
    // die of SIGPIPE writing that into a pipe nobody reads.
    const int writeEnd = ready[1];
    const auto started = startProgram({kServer, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "640x1024x24"},
                                      environmentWith({}), [writeEnd] {
                                          ::dup2(writeEnd, 3);
                                          const int nowhere = ::open("/dev/null", O_WRONLY);
                                          ::dup2(nowhere, 1);
                                          ::dup2(nowhere, 2);
                                          ::alarm(300);
                                      });
    ::close(ready[1]);
    ::close(started.output);
    pid_ = started.pid;
    std::string number;
    char c;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

bool VirtualDisplay::destroyWindow(const std::string& title) const {
    Display* display = XOpenDisplay(name_.c_str());
    if (!display) return false;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool destroyed = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && !destroyed; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
                if (title == name) {
                    XDestroyWindow(display, children[i]);
                    destroyed = true;
                }
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return destroyed;
}

}  // namespace ovrix::testing
