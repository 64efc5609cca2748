#include "tests/apps/sample/VirtualDisplay.hpp"

// Before X11, whose macros (None, Bool, ...) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/apps/sample/SampleProgram.hpp"
#include "tests/support/ProcessReport.hpp"
#include "tests/support/TimeLimits.hpp"

namespace ovrix::testing {

namespace {

constexpr const char* kServer = "/usr/bin/Xvfb";

const char* programOf(VirtualDisplay::WindowManager which) {
    switch (which) {
        case VirtualDisplay::WindowManager::openbox: return "/usr/bin/openbox";
        case VirtualDisplay::WindowManager::twm: return "/usr/bin/twm";
        case VirtualDisplay::WindowManager::fluxbox: return "/usr/bin/fluxbox";
        case VirtualDisplay::WindowManager::icewm: return "/usr/bin/icewm";
    }
    return "";
}

// The window titled `title` among `window`'s descendants (a window manager's frame holds a
// program's top-level window), or 0.
Window windowTitled(Display* display, Window window, const std::string& title) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (title == name) found = children[i];
            XFree(name);
        }
        if (found == 0) found = windowTitled(display, children[i], title);
    }
    if (children != nullptr) XFree(children);
    return found;
}

// The root's child that holds `window`: a window manager's frame, or the window itself.
Window topLevelOf(Display* display, Window window) {
    for (int depth = 0; depth < 16; ++depth) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return window;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) break;
        window = parent;
    }
    return window;
}

// The root's property `name` of 32-bit cardinals: empty when there is none.
std::vector<long> rootCardinals(Display* display, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), 0, 1024, False, XA_CARDINAL, &type,
                           &format, &count, &left, &data) == Success &&
        data != nullptr && type == XA_CARDINAL && format == 32) {
        const auto* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    if (data != nullptr) XFree(data);
    return values;
}

// Whether `window` is inside a window manager's frame (its parent is not the root).
bool isFramed(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    const bool framed = XQueryTree(display, window, &root, &parent, &children, &count) != 0 && parent != root;
    if (children != nullptr) XFree(children);
    return framed;
}

// Whether the server of the display named `displayName` answers a new client within `seconds` (on
// an idle machine), from a process of its own: one that a client's grab holds up would keep it
// waiting.
bool answersNewClients(const std::string& displayName, unsigned seconds) {
    const unsigned limit = alarmSeconds(seconds);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(limit);
        Display* display = XOpenDisplay(displayName.c_str());
        if (display == nullptr) ::_exit(3);
        XSync(display, False);
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Does `act` to the top-level window titled `title`, as another client of the display; false when
// there is none.
bool actOnWindow(const std::string& displayName, const std::string& title,
                 const std::function<void(Display*, Window)>& act) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return false;
    const Window window = windowTitled(display, DefaultRootWindow(display), title);
    if (window != 0) act(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    return window != 0;
}

}  // namespace

bool VirtualDisplay::available() { return ::access(kServer, X_OK) == 0; }

namespace {

// The displays of the test that runs, so that each of its failures says what their servers were doing
// at that moment: a window never shown may be a server that closed the program's connection.
std::mutex displaysMutex;
std::set<const VirtualDisplay*> displays;

class ServersOnFailure : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed()) return;
        std::lock_guard lock(displaysMutex);
        for (const VirtualDisplay* display : displays) std::cout << display->describe() << std::endl;
    }
};

}  // namespace

VirtualDisplay::DescribedOnFailure::DescribedOnFailure(const VirtualDisplay* display) : display(display) {
    static const bool listening = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new ServersOnFailure);
        return true;
    }();
    (void)listening;
    std::lock_guard lock(displaysMutex);
    displays.insert(display);
}

VirtualDisplay::DescribedOnFailure::~DescribedOnFailure() {
    std::lock_guard lock(displaysMutex);
    displays.erase(display);
}

VirtualDisplay::VirtualDisplay(const std::string& screen, const std::vector<std::string>& serverOptions) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    // What the server says goes to a file of the test's own, which describe() reads: a server started
    // beside another one says it tried a display that was taken, and would die of SIGPIPE writing that
    // into a pipe nobody reads.
    std::string logPath = (std::filesystem::temp_directory_path() / "ovrix-xvfb-XXXXXX").string();
    const int log = ::mkostemp(logPath.data(), O_CLOEXEC | O_APPEND);
    if (log < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    log_ = logPath;
    // Xvfb writes its display number to descriptor 3 once it accepts clients. It never resets: a
    // server resets when its last client leaves (a test's look at a window, made before the program
    // or the window manager has connected), and closes the connections being set up meanwhile, which
    // a program then takes for a display that cannot be opened. It logs each connection and its end.
    const int writeEnd = ready[1];
    const unsigned limit = alarmSeconds(300);
    std::vector<std::string> command = {kServer, "-displayfd", "3", "-nolisten", "tcp", "-noreset",
                                        "-audit", "4", "-screen", "0", screen + "x24"};
    command.insert(command.end(), serverOptions.begin(), serverOptions.end());
    const auto started = startProgram(std::move(command), environmentWith({}), [writeEnd, log, limit] {
                                          ::dup2(writeEnd, 3);
                                          ::dup2(log, 1);
                                          ::dup2(log, 2);
                                          ::alarm(limit);
                                      });
    ::close(log);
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
    stopWindowManager();
    stop();
    if (!log_.empty()) ::unlink(log_.c_str());
    if (!windowManagerSettings_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(windowManagerSettings_, ignored);
    }
}

bool VirtualDisplay::windowManagerAvailable(WindowManager which) { return ::access(programOf(which), X_OK) == 0; }

bool VirtualDisplay::startWindowManager(WindowManager which) {
    if (name_.empty() || windowManager_ > 0) return false;
    std::vector<std::string> command = {programOf(which)};
    if (which == WindowManager::twm) {
        // Windows placed where they ask or anywhere, never by a person's click; the server's own font,
        // for Xvfb has no other.
        char path[] = "/tmp/ovrix-twmrc-XXXXXX";
        const int file = ::mkstemp(path);
        if (file < 0) return false;
        // Title bars on every window SDL makes (twm takes them for transient ones).
        const std::string settings =
            "DecorateTransients\nRandomPlacement\nUsePPosition \"on\"\nTitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
            "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n";
        const bool written = ::write(file, settings.data(), settings.size()) == static_cast<ssize_t>(settings.size());
        ::close(file);
        windowManagerSettings_ = path;
        if (!written) return false;
        command.insert(command.end(), {"-f", windowManagerSettings_});
    }
    std::vector<std::string> environment = {"DISPLAY=" + name_};
    if (which == WindowManager::fluxbox || which == WindowManager::icewm) {
        // A home of its own: the person's settings change no frame, and what it writes there goes
        // with the display. Fluxbox's style sets no background, which would take a program of its
        // own and, without one, a message window.
        char path[] = "/tmp/ovrix-wm-home-XXXXXX";
        if (::mkdtemp(path) == nullptr) return false;
        windowManagerSettings_ = path;
        if (which == WindowManager::fluxbox) {
            std::filesystem::create_directory(windowManagerSettings_ + "/.fluxbox");
            std::ofstream(windowManagerSettings_ + "/.fluxbox/overlay") << "background: none\n";
        }
        environment.push_back("HOME=" + windowManagerSettings_);
    }
    const unsigned limit = alarmSeconds(300);
    const auto started = startProgram(command, environmentWith(environment), [limit] {
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, 1);
        ::dup2(nowhere, 2);
        ::alarm(limit);
    });
    ::close(started.output);
    windowManager_ = started.pid;
    windowManagerStarted_ = which;
    return windowManager_ > 0;
}

bool VirtualDisplay::waitUntilManaged(double seconds) const {
    const std::string title = "window manager probe";
    Display* display = XOpenDisplay(name_.c_str());
    if (!display) return false;
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XStoreName(display, probe, title.c_str());
    const auto giveUp = std::chrono::steady_clock::now() + timeLimit(seconds);
    bool framed = false;
    // Asked again and again: one taking the screen drops the requests that come meanwhile.
    for (int look = 0; !(framed = isFramed(display, probe)) && std::chrono::steady_clock::now() < giveUp; ++look) {
        if (look % 5 == 0) {
            XMapWindow(display, probe);
            XSync(display, False);
        }
        ::usleep(20'000);
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    // Fluxbox's toolbar and icewm's taskbar are up, and the work area they keep published, a
    // moment after it frames windows.
    if (framed && (windowManagerStarted_ == WindowManager::fluxbox || windowManagerStarted_ == WindowManager::icewm)) {
        while (rootCardinals(display, "_NET_WORKAREA").size() < 4 && std::chrono::steady_clock::now() < giveUp) ::usleep(20'000);
    }
    XCloseDisplay(display);
    return framed;
}

bool VirtualDisplay::startWindowManagerThatHangs(WindowManager which) {
    if (!startWindowManager(which)) return false;
    if (!waitUntilManaged()) return false;
    // Stopped where it holds nothing: a window manager stopped inside a grab of the server (twm
    // grabs it as it lets a destroyed window go) would hold up every other client, the program's
    // own start included, rather than only the windows it manages. Let go on and stopped again
    // until the server answers.
    for (int attempt = 0; attempt < 20; ++attempt) {
        ::kill(windowManager_, SIGSTOP);
        windowManagerStopped_ = true;
        if (answersNewClients(name_, 2)) return true;
        ::kill(windowManager_, SIGCONT);
        ::usleep(50'000);
    }
    return false;
}

void VirtualDisplay::windowManagerAnswersAgain() {
    if (windowManager_ > 0) ::kill(windowManager_, SIGCONT);
    windowManagerStopped_ = false;
}

void VirtualDisplay::stopWindowManager() {
    if (windowManager_ <= 0) return;
    // One stopped (that hangs) is killed where it stands: let go on and ended, it may take its end in
    // the middle of the request it was stopped in, and fluxbox's handler of the end then waits for
    // ever on Xlib's lock, which that request holds. One that has not ended after a few seconds is
    // killed too.
    if (windowManagerStopped_) {
        killWindowManager();
        return;
    }
    ::kill(windowManager_, SIGTERM);
    const auto giveUp = std::chrono::steady_clock::now() + timeLimit(5);
    while (::waitpid(windowManager_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ::kill(windowManager_, SIGKILL);
            ::waitpid(windowManager_, nullptr, 0);
            break;
        }
        ::usleep(10'000);
    }
    windowManager_ = -1;
}

void VirtualDisplay::killWindowManager() {
    if (windowManager_ <= 0) return;
    ::kill(windowManager_, SIGKILL);
    ::waitpid(windowManager_, nullptr, 0);
    windowManager_ = -1;
    windowManagerStopped_ = false;
}

void VirtualDisplay::stopAnswering() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void VirtualDisplay::answerAgain() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

void VirtualDisplay::stop() {
    if (pid_ <= 0) return;
    // A stopped server takes its end once it goes on.
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string VirtualDisplay::describe() const {
    std::ostringstream out;
    out << "Xvfb " << (name_.empty() ? "(no display)" : name_) << ": ";
    siginfo_t ended{};
    bool runs = false;
    // Looked at, not waited for: the process stays the test's to end.
    if (pid_ <= 0) {
        out << "not running";
    } else if (::waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) != 0) {
        out << "process " << pid_ << " cannot be looked at";
    } else if (ended.si_pid == 0) {
        runs = true;
        out << "runs, " << processReport(pid_);
    } else if (ended.si_code == CLD_EXITED) {
        out << "process " << pid_ << " exited with status " << ended.si_status;
    } else {
        out << "process " << pid_ << " ended by SIG" << ::sigabbrev_np(ended.si_status);
    }
    // "AUDIT: <date>: <server>: client N connected from local host ( uid=U gid=G pid=P )", and
    // "...: client N disconnected". A connection closed before it was set up (by the server's reset,
    // say) is said disconnected without having been said connected. The test's own looks (a
    // connection every few milliseconds) are counted, not listed.
    std::ifstream log(log_);
    const pid_t test = ::getpid();
    std::map<int, pid_t> connected;
    std::map<pid_t, int> gone;  // the connections each other process made and closed
    int looks = 0;
    std::deque<std::string> last;
    int droppedBeforeSetUp = 0;
    for (std::string line; std::getline(log, line);) {
        constexpr std::string_view kClient = ": client ";
        constexpr std::string_view kPid = "pid=";
        const std::size_t client = line.find(kClient);
        if (client != std::string::npos) {
            const int index = std::atoi(line.c_str() + client + kClient.size());
            if (line.find(" connected from ") != std::string::npos) {
                const std::size_t pid = line.find(kPid);
                const pid_t process = pid == std::string::npos ? 0 : static_cast<pid_t>(std::atol(line.c_str() + pid + kPid.size()));
                connected[index] = process;
                if (process == test) {
                    ++looks;
                    continue;
                }
            } else if (line.ends_with(" disconnected")) {
                const auto was = connected.find(index);
                if (was == connected.end()) {
                    ++droppedBeforeSetUp;
                } else {
                    const pid_t process = was->second;
                    connected.erase(was);
                    if (process == test) continue;
                    ++gone[process];
                }
            }
        }
        last.push_back(line);
        if (last.size() > 24) last.pop_front();
    }
    out << (runs ? "; clients connected:" : "; clients connected at its end:");
    if (connected.empty()) out << " none";
    for (const auto& [index, process] : connected) out << " " << index << " (" << processName(process) << " " << process << ")";
    out << "; connections made and closed by others than the test:";
    if (gone.empty()) out << " none";
    for (const auto& [process, count] : gone) out << " " << count << " by " << process << " (" << processName(process) << ")";
    out << "; the test's own: " << looks << "; connections closed before they were set up: " << droppedBeforeSetUp
        << "; its last words but the test's:";
    for (const auto& line : last) out << "\n  " << line;
    return out.str();
}

bool VirtualDisplay::destroyWindowOn(const std::string& display, const std::string& title) {
    return actOnWindow(display, title, [](Display* other, Window window) { XDestroyWindow(other, window); });
}

bool VirtualDisplay::framedOn(const std::string& display, const std::string& title) {
    bool inAFrame = false;
    actOnWindow(display, title, [&inAFrame](Display* other, Window window) { inAFrame = isFramed(other, window); });
    return inAFrame;
}

bool VirtualDisplay::waitUntilFramed(const std::string& title, double seconds) const {
    const auto giveUp = std::chrono::steady_clock::now() + timeLimit(seconds);
    while (!framedOn(name_, title)) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        ::usleep(20'000);
    }
    return true;
}

bool VirtualDisplay::mappedOn(const std::string& display, const std::string& title) {
    bool mapped = false;
    actOnWindow(display, title, [&mapped](Display* other, Window window) {
        XWindowAttributes attributes{};
        mapped = XGetWindowAttributes(other, window, &attributes) != 0 && attributes.map_state != IsUnmapped;
    });
    return mapped;
}

bool VirtualDisplay::focusedOn(const std::string& display, const std::string& title) {
    bool focused = false;
    actOnWindow(display, title, [&focused](Display* other, Window window) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(other, &focus, &revert);
        focused = focus == window;
    });
    return focused;
}

std::optional<VirtualDisplay::Geometry> VirtualDisplay::windowGeometry(const std::string& title) const {
    std::optional<Geometry> geometry;
    actOnWindow(name_, title, [&geometry](Display* display, Window window) {
        XWindowAttributes attributes{};
        Window child = 0;
        int x = 0;
        int y = 0;
        if (XGetWindowAttributes(display, window, &attributes) != 0 &&
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0) {
            geometry = Geometry{x, y, attributes.width, attributes.height};
        }
    });
    return geometry;
}

std::optional<VirtualDisplay::Geometry> VirtualDisplay::frameGeometry(const std::string& title) const {
    std::optional<Geometry> geometry;
    actOnWindow(name_, title, [&geometry](Display* display, Window window) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, topLevelOf(display, window), &attributes) != 0) {
            // A child of the root: its position is the border's outer corner.
            geometry = Geometry{attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                                attributes.height + 2 * attributes.border_width};
        }
    });
    return geometry;
}

VirtualDisplay::Geometry VirtualDisplay::usableArea() const {
    Geometry area{0, 0, 0, 0};
    Display* display = XOpenDisplay(name_.c_str());
    if (!display) return area;
    area.width = DisplayWidth(display, DefaultScreen(display));
    area.height = DisplayHeight(display, DefaultScreen(display));
    const std::vector<long> workAreas = rootCardinals(display, "_NET_WORKAREA");
    const std::vector<long> desktop = rootCardinals(display, "_NET_CURRENT_DESKTOP");
    const std::size_t at = 4 * static_cast<std::size_t>(desktop.empty() ? 0 : desktop[0]);
    if (at + 4 <= workAreas.size()) {
        area = Geometry{static_cast<int>(workAreas[at]), static_cast<int>(workAreas[at + 1]), static_cast<int>(workAreas[at + 2]),
                        static_cast<int>(workAreas[at + 3])};
    }
    XCloseDisplay(display);
    return area;
}

bool VirtualDisplay::killClient(const std::string& title) const {
    return actOnWindow(name_, title, [](Display* display, Window window) { XKillClient(display, window); });
}

bool VirtualDisplay::passFocusThrough(const std::string& title) const {
    const unsigned limit = alarmSeconds(30);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(limit);
        const bool found = actOnWindow(name_, title, [](Display* display, Window window) {
            const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
            XMapWindow(display, other);
            XSync(display, False);
            XSetInputFocus(display, other, RevertToParent, CurrentTime);
            XSync(display, False);
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            XDestroyWindow(display, other);
        });
        ::_exit(found ? 0 : 3);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    // Xlib's exit (status 1) when the server ended after the focus was given back.
    return WIFEXITED(status) && WEXITSTATUS(status) != 3;
}

bool VirtualDisplay::click(const std::string& title, int x, int y) const {
    return actOnWindow(name_, title, [x, y](Display* display, Window window) {
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display, Button1, True, CurrentTime);
        XTestFakeButtonEvent(display, Button1, False, 50);
    });
}

}  // namespace ovrix::testing
