#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/RunLoop.hpp"
#include "platform/ui/WindowHost.hpp"
#include "tests/apps/sample/SampleProgram.hpp"
#include "tests/apps/sample/VirtualDisplay.hpp"

using namespace ovrix::testing;

namespace {

// The descriptors of this process's connections to the X server of `display` (":N"), in the order
// they were made.
std::vector<int> connectionsTo(const std::string& display) {
    const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    std::vector<int> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) return found;
    while (const dirent* entry = ::readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_un peer{};
        socklen_t length = sizeof peer;
        if (fd <= 2 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sun_family != AF_UNIX) {
            continue;
        }
        // An abstract name starts with a zero byte.
        const char* name = peer.sun_path[0] == '\0' ? peer.sun_path + 1 : peer.sun_path;
        if (std::strncmp(name, socket.c_str(), socket.size()) == 0) found.push_back(fd);
    }
    ::closedir(folder);
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

// SDL wakes a host waiting in SDL through a second connection to the X server of its own, and Xlib
// ends the process when it finds a connection gone (its answer is set per connection, and the host
// cannot reach that one): so the X server ending could end the process whenever a thread woke the
// host first. The host on X11 is woken through a descriptor of its own instead. Here SDL's second
// connection is cut while the server lives, and other threads wake the host many times: the process
// goes on as if nothing happened.
TEST(WindowHostOnX11, WakingTheHostCrossesNoConnectionButTheWindows) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty());
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(60);
        ::setenv("DISPLAY", display.name().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
        platform::WindowHost host;
        const auto connections = connectionsTo(display.name());
        // The window's connection first, then SDL's own.
        if (connections.size() < 2) ::_exit(3);
        ::shutdown(connections.back(), SHUT_RDWR);
        std::atomic<int> served{0};
        std::thread poster([&served] {
            for (int i = 0; i < 200; ++i) {
                platform::RunLoop::main().post([&served] { ++served; });
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        while (served.load() < 200 && host.runOnce(50)) {
        }
        poster.join();
        // Ended here, as a killed process ends: closing its video, SDL would say goodbye over the
        // connection cut above, which a server that lives on never cuts.
        ::_exit(served.load() < 200 ? 4 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: Xlib ended it; 3: no second connection; 4: the window closed";
}

// The X server ends while the sample's window is being made: as SDL opens its video (after its first
// connection is made), as it asks for the screen's usable area, as it makes the window. Xlib would
// end the process at the first request on a connection it finds gone ("X connection to :N broken",
// status 1). The program ends on its own terms instead, as when the display cannot be opened: its
// own line, status 2, no scan, nothing written.
TEST(WindowHostOnX11, TheServerEndingWhileTheWindowIsMadeEndsTheProgramOnItsOwnTerms) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    struct Case {
        std::string after;  // the call after which the server ends
        std::string says;   // after the display's name
    };
    const Case cases[] = {
        {"XOpenDisplay", " cannot be opened"},
        {"XInternAtom:_NET_WORKAREA", " ended while the window was made"},
        {"XCreateWindow", " ended while the window was made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        VirtualDisplay display;
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        TemporaryFolder documents;
        SampleProcess sample({"--scripted"}, documents.path(), SampleProcess::Stage::window,
                             {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name(),
                              std::string("LD_PRELOAD=") + OVRIX_X_SERVER_ENDING,
                              "OVRIX_X_SERVER_PID=" + std::to_string(display.pid()), "OVRIX_END_X_SERVER_AFTER=" + c.after});
        EXPECT_EQ(sample.finish(), 2) << sample.printed();
        const std::string& printed = sample.printed();
        EXPECT_EQ(occurrences(printed, "DISPLAY=" + display.name() + c.says), 1u) << printed;
        EXPECT_EQ(occurrences(printed, "Run with --headless"), 1u) << printed;
        EXPECT_EQ(occurrences(printed, "X connection to"), 0u) << printed;
        EXPECT_EQ(occurrences(printed, "XIO:"), 0u) << printed;
        EXPECT_EQ(occurrences(printed, "state:"), 0u) << "no scan runs\n" << printed;
        EXPECT_TRUE(documents.names().empty()) << ::testing::PrintToString(documents.names());
    }
}
