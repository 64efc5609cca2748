#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "platform/dispatch/RunLoop.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/WindowHost.hpp"
#include "platform/ui/WindowPlacement.hpp"
#include "tests/apps/sample/FakeWindowManager.hpp"
#include "tests/apps/sample/SampleProgram.hpp"
#include "tests/apps/sample/VirtualDisplay.hpp"
#include "tests/support/TimeLimits.hpp"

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

// Runs `body` in a child process whose environment names `display` alone (no Wayland, no video
// driver asked for): its exit status, the code `body` returns, or 128 + the signal that ended it
// (SIGALRM, 142, after a minute on an idle machine: it hung).
template <class Body>
int inAProcessOnTheDisplay(const VirtualDisplay& display, Body body) {
    const unsigned limit = alarmSeconds(60);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(limit);
        ::setenv("DISPLAY", display.name().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The System V shared-memory segments `process` made that outlive it: not marked for removal (SDL
// shares a window's frame with the X server through one; marked, it goes once the server has let
// it go too).
std::vector<int> segmentsMadeBy(pid_t process) {
    std::vector<int> found;
    shm_info info{};
    const int highest = ::shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds*>(&info));
    for (int index = 0; index <= highest; ++index) {
        shmid_ds segment{};
        const int id = ::shmctl(index, SHM_STAT, &segment);
        if (id >= 0 && segment.shm_cpid == process && (segment.shm_perm.mode & SHM_DEST) == 0) found.push_back(id);
    }
    return found;
}

// Xlib's and xcb's own words when a connection ends under them.
void expectNoWordOfXlib(const std::string& printed) {
    for (const char* words : {"X connection to", "XIO:", "[xcb]", "X Error"}) EXPECT_EQ(occurrences(printed, words), 0u) << printed;
}

// The sample in a window with the --scripted person, on an X server of its own, with a library
// preloaded that ends the server or makes memory run out at a moment `moment` chooses.
struct SampleOnItsOwnServer {
    VirtualDisplay display;
    TemporaryFolder documents;
    std::unique_ptr<SampleProcess> sample;

    SampleOnItsOwnServer(const std::string& library, const std::vector<std::string>& moment) {
        if (display.name().empty()) return;
        std::vector<std::string> environment = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name(),
                                                "LD_PRELOAD=" + library, "OVRIX_X_SERVER_PID=" + std::to_string(display.pid())};
        environment.insert(environment.end(), moment.begin(), moment.end());
        sample = std::make_unique<SampleProcess>(std::vector<std::string>{"--scripted"}, documents.path(),
                                                 SampleProcess::Stage::window, environment);
    }

    // Once it has ended: no line of Xlib's or xcb's own, and nothing of it left: no capture, no
    // shared memory.
    void expectNoWordOfXlibAndNothingLeft() const {
        expectNoWordOfXlib(sample->printed());
        EXPECT_TRUE(documents.names().empty()) << ::testing::PrintToString(documents.names());
        EXPECT_TRUE(segmentsMadeBy(sample->pid()).empty()) << ::testing::PrintToString(segmentsMadeBy(sample->pid()));
    }
};

// A window host made after one whose connection ended, on this thread and on another: each refused
// with its documented error, saying why, at once. 0 when so.
int laterWindowsAreRefused() {
    const auto refused = [] {
        try {
            platform::WindowHost host;
        } catch (const platform::TypedError<platform::WindowHostError>& error) {
            return error.code() == platform::WindowHostError::videoUnavailable &&
                   std::string(error.what()).find("only a new process can show a window") != std::string::npos;
        }
        return false;
    };
    if (!refused()) return 5;
    bool refusedElsewhere = false;
    std::thread other([&] { refusedElsewhere = refused(); });
    other.join();
    return refusedElsewhere ? 0 : 6;
}

// Runs the test `name` of this program again in a process of its own, on `display`, with the X
// fault library preloaded and `environment` further: what it printed and its exit status, or 128 +
// the signal that ended it (SIGALRM, 142, after a minute on an idle machine: it hung). The test does its trial when its
// environment has `trial` ("NAME=value").
struct Trial {
    int status = -1;
    std::string printed;
};
Trial trialInAProcessOfItsOwn(const std::string& name, const VirtualDisplay& display, const std::string& trial,
                              const std::vector<std::string>& environment) {
    std::vector<std::string> changes = {trial, "DISPLAY=" + display.name(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                        std::string("LD_PRELOAD=") + OVRIX_X_SERVER_ENDING};
    changes.insert(changes.end(), environment.begin(), environment.end());
    const unsigned limit = alarmSeconds(60);
    const auto started = startProgram({"/proc/self/exe", "--gtest_filter=WindowHostOnX11." + name}, environmentWith(changes),
                                      [limit] { ::alarm(limit); });
    Trial ended;
    char buffer[4096];
    for (ssize_t n; (n = ::read(started.output, buffer, sizeof buffer)) > 0;) ended.printed.append(buffer, static_cast<std::size_t>(n));
    ::close(started.output);
    int status = 0;
    if (::waitpid(started.pid, &status, 0) != started.pid) return ended;
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ended;
}

// The trial of the test `name` on a display of its own (with a window manager when asked) ends with
// status 0 and no word of Xlib's; `meanings` tells what another status says.
void expectTrialEndsWell(const std::string& name, const std::string& trial, const std::vector<std::string>& environment,
                         const char* meanings, bool windowManager = false) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    if (windowManager) {
        ASSERT_TRUE(display.startWindowManager());
    }
    std::vector<std::string> settings = environment;
    settings.push_back("OVRIX_X_SERVER_PID=" + std::to_string(display.pid()));
    const Trial ended = trialInAProcessOfItsOwn(name, display, trial, settings);
    EXPECT_EQ(ended.status, 0) << meanings << "; 142: it hung\n" << ended.printed;
    expectNoWordOfXlib(ended.printed);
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
    const int ended = inAProcessOnTheDisplay(display, [&] {
        platform::WindowHost host;
        const auto connections = connectionsTo(display.name());
        // The window's connection first, then SDL's own.
        if (connections.size() < 2) return 3;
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
    });
    EXPECT_EQ(ended, 0) << "1: Xlib ended it; 3: no second connection; 4: the window closed";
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

// The X server ends just before the k-th reply the sample waits for, for every reply from its
// window's first through its first frames. SDL goes on with a failed reply when Xlib lets a dead
// connection return (the modifier map it reads as the window takes the focus, as NULL: SIGSEGV), and
// xcb stops a process that asks on (an assertion). Each ends as the program's own instead: status 2
// while the window is made, 1 once it is up (the window closed), nothing left.
TEST(WindowHostOnX11, TheServerEndingBeforeAnyReplyOfTheWindowsStartIsAnEndingOfTheProgramsOwn) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    // About a hundred replies make the window and draw its first frames here.
    constexpr int kReplies = 140;
    constexpr int kAtOnce = 4;
    int whileMade = 0;
    int closed = 0;
    for (int first = 1; first <= kReplies; first += kAtOnce) {
        std::vector<std::unique_ptr<SampleOnItsOwnServer>> runs;
        for (int k = first; k < first + kAtOnce && k <= kReplies; ++k) {
            runs.push_back(std::make_unique<SampleOnItsOwnServer>(
                OVRIX_X_SERVER_ENDING, std::vector<std::string>{"OVRIX_END_X_SERVER_BEFORE_REPLY=" + std::to_string(k)}));
        }
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SampleOnItsOwnServer& run = *runs[i];
            SCOPED_TRACE("the server ended before reply " + std::to_string(first + static_cast<int>(i)));
            ASSERT_TRUE(run.sample) << "Xvfb did not start";
            const int status = run.sample->finish();
            const std::string& printed = run.sample->printed();
            const std::string display = "DISPLAY=" + run.display.name();
            if (status == 2) {
                const auto made = occurrences(printed, "the connection to " + display + " ended while the window was made");
                EXPECT_EQ(made + occurrences(printed, display + " cannot be opened"), 1u) << printed;
                whileMade += static_cast<int>(made);
            } else {
                EXPECT_EQ(status, 1) << printed;
                EXPECT_EQ(occurrences(printed, "The window was closed before the scan finished (it "), 1u) << printed;
                ++closed;
            }
            run.expectNoWordOfXlibAndNothingLeft();
        }
    }
    // The replies asked for span the window's making and its first frames.
    EXPECT_GT(whileMade, 0);
    EXPECT_GT(closed, 0);
}

// While the sample records, another window takes the keyboard focus and gives it back, and the server
// ends just before the reply SDL waits for as the window takes the focus again (the modifier map).
// SDL read through the failed reply (SIGSEGV), leaving the frames recorded so far; the window is
// closed instead, and what was recorded removed.
TEST(WindowHostOnX11, TheServerEndingAsTheWindowTakesTheFocusWhileRecordingClosesIt) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    TemporaryFolder signals;
    const std::string now = (signals.path() / "now").string();
    SampleOnItsOwnServer run(OVRIX_X_SERVER_ENDING,
                             {"OVRIX_END_X_SERVER_BEFORE_REPLY=XGetModifierMapping", "OVRIX_END_X_SERVER_ONCE=" + now});
    ASSERT_TRUE(run.sample) << "Xvfb did not start";
    ASSERT_TRUE(run.sample->waitFor("countdown: 5")) << run.sample->printed();
    std::ofstream{now};
    ASSERT_TRUE(run.display.passFocusThrough("OvrixKit sample")) << run.sample->printed();
    EXPECT_EQ(run.sample->finish(), 1) << run.sample->printed();
    const std::string& printed = run.sample->printed();
    EXPECT_EQ(occurrences(printed, "the host closes the flow: the window was closed"), 1u) << printed;
    EXPECT_EQ(occurrences(printed, "The window was closed before the scan finished (it was recording)."), 1u) << printed;
    run.expectNoWordOfXlibAndNothingLeft();
}

// xcb closes a connection for want of memory (a reply it cannot make room for) while the window is
// made, and during the scan: that is running out, named as such (status 1), not a display that
// cannot be opened nor a window closed.
TEST(WindowHostOnX11, AConnectionXcbClosesForWantOfMemoryIsRunningOut) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    struct Case {
        const char* when;
        int allocation;  // counted among those xcb makes while it waits for a reply
        const char* says;
    };
    const Case cases[] = {
        {"while the window is made", 20, "ovrix-sample: out of memory\n"},
        {"during the scan", 1000, "): out of memory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        SampleOnItsOwnServer run(OVRIX_RESOURCE_FAULTS, {"OVRIX_FAIL_MALLOC=" + std::to_string(c.allocation),
                                                         "OVRIX_FAIL_WITHIN=xcb_wait_for_reply64"});
        ASSERT_TRUE(run.sample) << "Xvfb did not start";
        EXPECT_EQ(run.sample->finish(), 1) << run.sample->printed();
        const std::string& printed = run.sample->printed();
        EXPECT_EQ(occurrences(printed, c.says), 1u) << printed;
        EXPECT_EQ(occurrences(printed, "cannot be opened"), 0u) << printed;
        EXPECT_EQ(occurrences(printed, "The window was closed"), 0u) << printed;
        run.expectNoWordOfXlibAndNothingLeft();
    }
}

// A host that catches the window's end and makes another window: once a connection has ended under
// SDL, its video is left on a dead connection (a display freed, or locked by the thread it ended on),
// and SDL would close that display again or wait for ever for its lock. The later window is refused,
// on the same thread and on another. Here the window's own connection is cut once it is up.
TEST(WindowHostOnX11, AWindowAfterOneWhoseConnectionWasCutIsRefused) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty());
    const int ended = inAProcessOnTheDisplay(display, [&] {
        {
            platform::WindowHost host;
            const auto connections = connectionsTo(display.name());
            if (connections.empty()) return 3;
            ::shutdown(connections.front(), SHUT_RDWR);
            int turns = 0;
            while (host.runOnce(10)) {
                if (++turns == 500) return 4;
            }
        }
        return laterWindowsAreRefused();
    });
    EXPECT_EQ(ended, 0) << "3: no connection; 4: the window stayed open; 5, 6: a later window was not refused on the "
                           "same thread, on another; 142: it hung";
}

// The same when the server ended while the first window was made: this program again, with the
// server ended right after the window is created, the first window's error caught.
TEST(WindowHostOnX11, AWindowAfterOneWhoseServerEndedWhileItWasMadeIsRefused) {
    if (std::getenv("OVRIX_LATER_WINDOW_TRIAL") != nullptr) {
        try {
            platform::WindowHost host;
            ::_exit(3);
        } catch (const platform::TypedError<platform::WindowHostError>& error) {
            if (std::string(error.what()).find("ended while the window was made") == std::string::npos) ::_exit(4);
        }
        ::_exit(laterWindowsAreRefused());
    }
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    expectTrialEndsWell("AWindowAfterOneWhoseServerEndedWhileItWasMadeIsRefused", "OVRIX_LATER_WINDOW_TRIAL=1",
                        {"OVRIX_END_X_SERVER_AFTER=XCreateWindow"},
                        "3: the first window was made; 4: it failed otherwise; 5, 6: a later window was not refused on the "
                        "same thread, on another");
}

// With a window manager running, another client destroys the window (`xdotool windowclose`) and the
// host finds it gone by its next frame, before SDL has heard of it. Handed the window to destroy, SDL
// would hide it first, read whether it is mapped from an answer that never came (whatever its stack
// held: here, "mapped", as for the sample seen waiting for ever) and wait for the unmapping of a
// window that no longer exists. The window is closed and let go of without SDL; a later one is
// refused, as SDL's video holds it still. The errors SDL's last requests about it bring, about
// resources that went with it, end nothing either.
TEST(WindowHostOnX11, AWindowDestroyedElsewhereUnderAWindowManagerIsLetGoOf) {
    if (const char* title = std::getenv("OVRIX_DESTROYED_WINDOW_TRIAL")) {
        std::optional<platform::WindowHost> host;
        host.emplace(platform::WindowHostOptions{.title = title, .scale = 1});
        const std::string display = std::getenv("DISPLAY");
        // The window manager starts beside it, and frames it a moment later.
        int turns = 0;
        while (!VirtualDisplay::framedOn(display, title)) {
            if (!host->runOnce(10) || ++turns == 3000) ::_exit(3);
        }
        if (!VirtualDisplay::destroyWindowOn(display, title)) ::_exit(4);
        host->window()->setNeedsDisplay();
        host->drawFrame();
        while (host->runOnce(10)) {
            if (++turns == 1000) ::_exit(7);
        }
        host.reset();
        ::_exit(laterWindowsAreRefused());
    }
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    if (!VirtualDisplay::windowManagerAvailable()) GTEST_SKIP() << "no window manager here (scripts/setup --tests installs it)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    expectTrialEndsWell("AWindowDestroyedElsewhereUnderAWindowManagerIsLetGoOf", "OVRIX_DESTROYED_WINDOW_TRIAL=destroyed elsewhere",
                        {"OVRIX_UNANSWERED_WINDOW_MAPPED=1"},
                        "1: Xlib ended it; 3: never framed; 4: not found; 5, 6: a later window was not refused on the same "
                        "thread, on another; 7: the window stayed open",
                        true);
}

// A desktop session starts its window manager and its programs at the same moment. The window
// manager drops the map requests that come while it takes the screen (openbox does), and SDL, having
// sent one, would wait for the window's mapping for ever. The sample itself, its own start-up
// included, is started at moments across the window manager's start, four at a time: its window
// shows every time.
TEST(WindowHostOnX11, AWindowShowsWhenTheWindowManagerStartsWithIt) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    if (!VirtualDisplay::windowManagerAvailable()) GTEST_SKIP() << "no window manager here (scripts/setup --tests installs it)";
    const std::string title = "OvrixKit sample";
    const int offsets[] = {0, 25, 50, 75, 100, 150, 200, 300};  // milliseconds after the window manager
    for (int round = 0; round < 3; ++round) {
        for (std::size_t first = 0; first < std::size(offsets); first += 4) {
            struct Run {
                int offset;
                VirtualDisplay display;
                TemporaryFolder documents;
                std::unique_ptr<SampleProcess> sample;
            };
            std::vector<std::unique_ptr<Run>> runs;
            for (std::size_t i = first; i < first + 4 && i < std::size(offsets); ++i) {
                auto run = std::make_unique<Run>();
                run->offset = offsets[i];
                ASSERT_FALSE(run->display.name().empty()) << "Xvfb did not start";
                runs.push_back(std::move(run));
            }
            for (auto& run : runs) {
                ASSERT_TRUE(run->display.startWindowManager());
                std::this_thread::sleep_for(std::chrono::milliseconds(run->offset));
                run->sample = std::make_unique<SampleProcess>(
                    std::vector<std::string>{"--scripted", "--scene", "never-level", "--timeout", "120", "--quiet"},
                    run->documents.path(), SampleProcess::Stage::windowOnTheRealClock,
                    std::vector<std::string>{"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + run->display.name()});
            }
            const auto giveUp = std::chrono::steady_clock::now() + timeLimit(20);
            for (auto& run : runs) {
                SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(run->offset) + " ms after the window manager, on " +
                             run->display.name());
                bool shown = false;
                while (!(shown = VirtualDisplay::mappedOn(run->display.name(), title)) && std::chrono::steady_clock::now() < giveUp) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                const std::string doing = shown ? "" : run->sample->describe();
                run->sample->signal(SIGTERM);
                const int status = run->sample->finish();
                EXPECT_TRUE(shown) << "never shown; the program then: " << doing << "; it printed:\n" << run->sample->printed();
                EXPECT_EQ(status, 128 + SIGTERM) << run->sample->printed();
            }
        }
    }
}

// A window manager that hangs (stopped once it manages the screen, as one frozen while it reloads)
// never maps the window. The host holds nothing meanwhile: it is made at once, serves what other
// threads post to its main queue, and its own close ends its run. When the window manager answers
// again, the window shows.
TEST(WindowHostOnX11, AWindowTheWindowManagerDoesNotMapHoldsNothing) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    if (!VirtualDisplay::windowManagerAvailable()) GTEST_SKIP() << "no window manager here (scripts/setup --tests installs it)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(display.startWindowManagerThatHangs());
    const int ended = inAProcessOnTheDisplay(display, [&] {
        platform::WindowHost host({.title = "unanswered", .scale = 1});
        std::atomic<bool> served{false};
        std::thread other([&] {
            platform::RunLoop::main().post([&] { served = true; });
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            platform::RunLoop::main().post([&] { host.stop(); });
        });
        host.run();
        other.join();
        if (!served) return 3;
        if (VirtualDisplay::mappedOn(display.name(), "unanswered")) return 4;
        display.windowManagerAnswersAgain();
        const auto giveUp = std::chrono::steady_clock::now() + timeLimit(10);
        while (!VirtualDisplay::mappedOn(display.name(), "unanswered")) {
            if (!host.runOnce(10)) return 5;
            if (std::chrono::steady_clock::now() > giveUp) return 6;
        }
        return 0;
    });
    EXPECT_EQ(ended, 0) << "3: what was posted was not served; 4: mapped while the window manager was stopped; 5: the "
                           "window closed; 6: not shown when the window manager answered again; 142: the host waited for ever";
}

// A host whose program has been asked to end (an ending signal came) waits for no window manager
// as its window is made. Asked before the host looks, or a third of a second after it first looks,
// while it waits for the frame of a window manager that does not answer, the waits (a minute each
// here) give way at once, and the window is placed as if it had no frame. Under openbox, which is
// asked for the frame, and twm, whose frame is measured once it has framed the window.
TEST(WindowHostOnX11, TheWindowManagersWaitsGiveWayToAnEndingAsked) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    using Clock = std::chrono::steady_clock;
    for (const auto manager : {VirtualDisplay::WindowManager::openbox, VirtualDisplay::WindowManager::twm}) {
        if (!VirtualDisplay::windowManagerAvailable(manager)) {
            GTEST_SKIP() << "no such window manager here (scripts/setup --tests installs it)";
        }
        VirtualDisplay display;
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        ASSERT_TRUE(display.startWindowManagerThatHangs(manager));
        for (const auto after : {std::chrono::milliseconds(0), std::chrono::milliseconds(333)}) {
            SCOPED_TRACE((manager == VirtualDisplay::WindowManager::openbox ? "openbox, asked " : "twm, asked ") +
                         std::to_string(after.count()) + " ms after the first look");
            const int ended = inAProcessOnTheDisplay(display, [after] {
                std::optional<Clock::time_point> askedAt;
                const auto endingAsked = [&] {
                    if (!askedAt) askedAt = Clock::now() + after;
                    return Clock::now() >= *askedAt;
                };
                const platform::WindowHost host({.title = "asked to end",
                                                 .windowManagerWaits = {std::chrono::minutes(1), std::chrono::minutes(1),
                                                                        std::chrono::minutes(1)},
                                                 .endingAsked = endingAsked,
                                                 .scale = 1});
                if (!askedAt) return 3;
                if (Clock::now() - *askedAt > timeLimit(5)) return 4;
                return host.scale() == 1 ? 0 : 5;
            });
            EXPECT_EQ(ended, 0) << "3: never asked; 4: the waits did not give way to it; 5: not at the scale asked for; "
                                   "142: the host waited for ever";
        }
    }
}

// A window manager that frames the window and then hangs before it moves it holds the host's start
// for each of its waits for the move (a minute each here). A program asked to end while the host
// waits there (from the moment the window manager sees the move asked: it framed the window at the
// screen's corner, the host centres it) gives way at once: the host is made, at the scale asked for.
// The move seen is the host's own (the frame it measured, centred on the screen): the moment fell in
// that wait, not in the measuring before it.
TEST(WindowHostOnX11, TheWaitForTheFramesMoveGivesWayToAnEndingAsked) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    using Clock = std::chrono::steady_clock;
    VirtualDisplay display("640x1024");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const FakeWindowManager windowManager(display.name());
    ASSERT_TRUE(windowManager.manages());
    static constexpr platform::Size kWindow{390, 844};
    const int ended = inAProcessOnTheDisplay(display, [&windowManager] {
        std::optional<Clock::time_point> askedAt;
        const auto endingAsked = [&] {
            if (!askedAt && windowManager.firstMoveAsked()) askedAt = Clock::now();
            return askedAt.has_value();
        };
        const platform::WindowHost host({.title = "moved in vain",
                                         .size = kWindow,
                                         .windowManagerWaits = {std::chrono::minutes(1), std::chrono::minutes(1),
                                                                std::chrono::minutes(1)},
                                         .endingAsked = endingAsked,
                                         .scale = 1});
        const Clock::time_point made = Clock::now();
        if (!askedAt) return 3;
        if (made - *askedAt > timeLimit(5)) return 4;
        return host.scale() == 1 ? 0 : 5;
    });
    EXPECT_EQ(ended, 0) << "3: never asked (no move came to the window manager); 4: the wait for the move did not give way "
                           "to it; 5: not at the scale asked for; 142: the host still waited a minute on";
    const FakeWindowManager::Position centred{
        (640 - static_cast<int>(kWindow.width) - 2 * FakeWindowManager::kSide) / 2,
        (1024 - static_cast<int>(kWindow.height) - FakeWindowManager::kTitleBar - FakeWindowManager::kSide) / 2};
    const auto asked = windowManager.firstMoveAsked();
    ASSERT_TRUE(asked) << "no move came to the window manager";
    EXPECT_EQ(*asked, centred) << "asked to move to " << asked->x << "," << asked->y;
}

// Once the host knows its window was destroyed by another client, neither a frame nor a title goes
// to it: SDL would send them to a window that no longer exists, each bringing an error back.
TEST(WindowHostOnX11, AWindowDestroyedElsewhereIsNeitherDrawnIntoNorTitled) {
    if (const char* title = std::getenv("OVRIX_DESTROYED_WINDOW_WRITES_TRIAL")) {
        const auto writes = reinterpret_cast<unsigned long (*)()>(::dlsym(RTLD_DEFAULT, "ovrix_x_window_writes"));
        if (writes == nullptr) ::_exit(3);
        platform::WindowHost host({.title = title, .scale = 1});
        host.drawFrame();
        if (writes() == 0) ::_exit(4);
        if (!VirtualDisplay::destroyWindowOn(std::getenv("DISPLAY"), title)) ::_exit(5);
        int turns = 0;
        while (host.runOnce(10)) {
            if (++turns == 1000) ::_exit(6);
        }
        const unsigned long before = writes();
        host.window()->backgroundColor = platform::Color::black();
        host.window()->setNeedsDisplay();
        host.drawFrame();
        if (writes() != before) ::_exit(7);
        host.setTitle("titled again");
        ::_exit(writes() != before ? 8 : 0);
    }
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    expectTrialEndsWell("AWindowDestroyedElsewhereIsNeitherDrawnIntoNorTitled", "OVRIX_DESTROYED_WINDOW_WRITES_TRIAL=written to", {},
                        "3: no count of the writes; 4: the first frame was not counted; 5: not found; 6: the window stayed "
                        "open; 7: a frame went to the destroyed window; 8: a title did");
}

// A window manager that leaves (ends, or is replaced) has its frames destroyed while the program
// still asks about the one around its window: an X protocol error about a window that is not the
// program's, which Xlib's default answer turns into the process's end. It is dropped.
TEST(WindowHostOnX11, AnXErrorAboutAWindowThatIsNotOursEndsNothing) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty());
    const int ended = inAProcessOnTheDisplay(display, [&] {
        platform::WindowHost host({.title = "stays", .scale = 1});
        Display* other = XOpenDisplay(display.name().c_str());
        if (other == nullptr) return 3;
        const Window frame = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow(other, frame);
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(other, frame, DefaultRootWindow(other), 0, 0, &x, &y, &child);
        XCloseDisplay(other);
        for (int turn = 0; turn < 10; ++turn) {
            if (!host.runOnce(10)) return 4;
        }
        return 0;
    });
    EXPECT_EQ(ended, 0) << "1: Xlib ended the process; 3: no connection; 4: the window closed";
}

// A host keeps its first window, whose connection was cut, tries a second (refused: SDL's video is
// left on the dead connection), then lets the first go. The refused window changes nothing of the
// process: the first still knows its connection is gone, and is let go of without SDL, which would
// read whether the window is mapped from an answer that never came (whatever its stack held: here,
// "mapped", as for a host seen waiting for ever) and wait for its unmapping for ever.
TEST(WindowHostOnX11, AFirstWindowLetGoAfterARefusedSecondEnds) {
    if (std::getenv("OVRIX_FIRST_WINDOW_TRIAL") != nullptr) {
        std::optional<platform::WindowHost> first;
        first.emplace();
        const auto connections = connectionsTo(std::getenv("DISPLAY"));
        if (connections.empty()) ::_exit(3);
        ::shutdown(connections.front(), SHUT_RDWR);
        int turns = 0;
        while (first->runOnce(10)) {
            if (++turns == 500) ::_exit(4);
        }
        const int refusedSecond = laterWindowsAreRefused();
        first.reset();
        ::_exit(refusedSecond);
    }
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    expectTrialEndsWell("AFirstWindowLetGoAfterARefusedSecondEnds", "OVRIX_FIRST_WINDOW_TRIAL=1", {"OVRIX_UNANSWERED_WINDOW_MAPPED=1"},
                        "3: no connection; 4: the window stayed open; 5, 6: the second window was not refused on the same "
                        "thread, on another");
}

// The server ends right after SDL shares the first frame's memory with it (MIT-SHM), before SDL has
// marked that segment for removal: the jump out of SDL must not leave the segment behind the
// process, as it would outlive it for good.
TEST(WindowHostOnX11, TheServerEndingAsTheFrameSharesItsMemoryLeavesNothingOfIt) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    SampleOnItsOwnServer run(OVRIX_X_SERVER_ENDING, {"OVRIX_END_X_SERVER_AFTER=XShmAttach"});
    ASSERT_TRUE(run.sample) << "Xvfb did not start";
    EXPECT_EQ(run.sample->finish(), 1) << run.sample->printed();
    EXPECT_EQ(occurrences(run.sample->printed(), "The window was closed before the scan finished ("), 1u) << run.sample->printed();
    run.expectNoWordOfXlibAndNothingLeft();
}

// The same with a host that has shared memory of its own, made in the very second the window's first
// frame is shared with the server (one segment attached, one not): the segment SDL was sharing goes
// with the process, the host's stay as they were, each found by its key.
TEST(WindowHostOnX11, TheServerEndingAsTheFrameSharesItsMemoryLeavesTheHostsOwnSegments) {
    if (std::getenv("OVRIX_HOST_SEGMENTS_TRIAL") != nullptr) {
        std::optional<platform::WindowHost> host;
        host.emplace();
        // At the start of a second, so that the host's segments and the frame's share it.
        for (const std::time_t now = std::time(nullptr); std::time(nullptr) == now;) ::usleep(1000);
        const key_t attachedKey = static_cast<key_t>(0x4f560000 | (::getpid() & 0xffff));
        const key_t looseKey = attachedKey ^ 0x00800000;
        const int attached = ::shmget(attachedKey, 4096, IPC_CREAT | IPC_EXCL | 0600);
        const int loose = ::shmget(looseKey, 4096, IPC_CREAT | IPC_EXCL | 0600);
        if (attached < 0 || loose < 0 || ::shmat(attached, nullptr, 0) == reinterpret_cast<void*>(-1)) ::_exit(3);
        host->drawFrame();
        int turns = 0;
        while (host->runOnce(10)) {
            if (++turns == 500) ::_exit(4);
        }
        const auto kept = [](key_t key, int id) {
            shmid_ds segment{};
            return ::shmget(key, 0, 0) == id && ::shmctl(id, IPC_STAT, &segment) == 0 && (segment.shm_perm.mode & SHM_DEST) == 0;
        };
        const bool hostsKept = kept(attachedKey, attached) && kept(looseKey, loose);
        ::shmctl(attached, IPC_RMID, nullptr);
        ::shmctl(loose, IPC_RMID, nullptr);
        if (!hostsKept) ::_exit(5);
        ::_exit(segmentsMadeBy(::getpid()).empty() ? 0 : 6);
    }
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    expectTrialEndsWell("TheServerEndingAsTheFrameSharesItsMemoryLeavesTheHostsOwnSegments", "OVRIX_HOST_SEGMENTS_TRIAL=1",
                        {"OVRIX_END_X_SERVER_AFTER=XShmAttach"},
                        "3: the host's segments could not be made; 4: the window stayed open; 5: a segment of the host's "
                        "was removed or marked; 6: the frame's segment was left unmarked");
}

namespace {

// A framebuffer asked for in the environment, and what SDL makes of it.
struct FramebufferCase {
    const char* name;
    std::vector<std::string> environment;
};

const std::vector<FramebufferCase> kFramebuffers = {
    // Accelerated: SDL destroys the window it made and draws into another, an OpenGL one.
    {"accelerated", withOpenGL({"SDL_FRAMEBUFFER_ACCELERATION=1"})},
    {"opengl", withOpenGL({"SDL_FRAMEBUFFER_ACCELERATION=opengl"})},
    {"opengles2", withOpenGL({"SDL_FRAMEBUFFER_ACCELERATION=opengles2"})},
    // Without OpenGL's drivers SDL cannot make it, and goes back to a window of its own framebuffer.
    {"accelerated_without_opengl_drivers", withOpenGL({"SDL_FRAMEBUFFER_ACCELERATION=1", "LIBGL_DRIVERS_PATH=/nonexistent"})},
    {"software", {"SDL_FRAMEBUFFER_ACCELERATION=software"}},
    {"none", {"SDL_FRAMEBUFFER_ACCELERATION=0"}},
};

void PrintTo(const FramebufferCase& c, std::ostream* out) { *out << c.name; }

class Framebuffer : public ::testing::TestWithParam<FramebufferCase> {};

}  // namespace

// Whatever framebuffer the environment asks for, the scan runs in the window SDL draws into, shown
// by a window manager, to its archive.
TEST_P(Framebuffer, TheScanRunsToItsArchiveInTheWindowShown) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    if (!VirtualDisplay::windowManagerAvailable()) GTEST_SKIP() << "no window manager here (scripts/setup --tests installs it)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(display.startWindowManager());
    TemporaryFolder documents;
    std::vector<std::string> environment = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name()};
    environment.insert(environment.end(), GetParam().environment.begin(), GetParam().environment.end());
    SampleProcess sample({"--scripted", "--scene", "good-capture"}, documents.path(), SampleProcess::Stage::window, environment);
    ASSERT_TRUE(sample.waitFor("state: recording")) << sample.printed();
    EXPECT_TRUE(display.waitUntilFramed("OvrixKit sample")) << sample.printed();
    EXPECT_TRUE(VirtualDisplay::mappedOn(display.name(), "OvrixKit sample"));
    EXPECT_EQ(sample.finish(), 0) << sample.printed();
    const auto names = documents.names();
    ASSERT_EQ(names.size(), 1u) << ::testing::PrintToString(names) << "\n" << sample.printed();
    EXPECT_NE(sample.printed().find("Archive: " + (documents.path() / names[0]).string()), std::string::npos) << sample.printed();
}

INSTANTIATE_TEST_SUITE_P(WindowHostOnX11, Framebuffer, ::testing::ValuesIn(kFramebuffers),
                         [](const auto& info) { return std::string(info.param.name); });

// SDL keeps the host's framebuffer hint in memory it allocates; without it, SDL's default would
// draw through OpenGL. That allocation failing is running out, before anything is shown.
TEST(WindowHostOnX11, AFramebufferHintSdlCannotKeepIsRunningOut) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TemporaryFolder documents;
    SampleProcess sample({"--scripted", "--scene", "good-capture", "--timeout", "20"}, documents.path(), SampleProcess::Stage::window,
                         {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name(),
                          std::string("LD_PRELOAD=") + OVRIX_RESOURCE_FAULTS, "OVRIX_FAIL_MALLOC=1",
                          "OVRIX_FAIL_WITHIN=platform::(anonymous namespace)::preferFramebufferInMemory",
                          "OVRIX_FAULT_LOG=/dev/stdout"});
    EXPECT_EQ(sample.finish(), 1) << sample.printed();
    EXPECT_EQ(occurrences(sample.printed(), "malloc 1\n"), 1u) << "the allocation never came\n" << sample.printed();
    EXPECT_EQ(occurrences(sample.printed(), "ovrix-sample: out of memory"), 1u) << sample.printed();
    EXPECT_TRUE(documents.names().empty()) << ::testing::PrintToString(documents.names());
}

namespace {

// SDL's first surface for the window, failed by an allocation of SDL's making within it.
struct SurfaceCase {
    const char* name;
    std::vector<std::string> framebuffer;  // the environment's; none: SDL's plain one, made at the first frame
    const char* fault;                     // OVRIX_FAIL_MALLOC
    int status;
    const char* said;
};

const std::vector<SurfaceCase> kSurfaces = {
    // The first allocation within: Xlib's for the graphics context SDL draws with, which SDL then says
    // it cannot make. The flow is presented by then: the scan could not go on.
    {"at_the_first_frame_refused", {}, "1", 1,
     "The scan could not go on (it had not started): SDL gives the window no surface to draw into (Couldn't create graphics "
     "context).\n"},
    // The frame's pixels, which SDL allocates itself where the server shares no memory.
    {"at_the_first_frame_out_of_memory", {}, "1:1000000", 1, "The scan could not go on (it had not started): out of memory.\n"},
    // Any framebuffer but SDL's plain one is made with the window.
    {"with_the_window_refused", {"SDL_FRAMEBUFFER_ACCELERATION=software"}, "1", 2,
     ": no display to show a window on: SDL gives the window no surface to draw into (Couldn't create graphics context).\n"},
    {"with_the_window_out_of_memory", {"SDL_FRAMEBUFFER_ACCELERATION=software"}, "1:1000000", 1, "ovrix-sample: out of memory\n"},
};

void PrintTo(const SurfaceCase& c, std::ostream* out) { *out << c.name; }

class NoSurface : public ::testing::TestWithParam<SurfaceCase> {};

}  // namespace

// A window SDL gives no surface to draw into is said, as running out or with SDL's reason, whether
// its first surface comes with the first frame or with the window: never a window that shows nothing
// while the scan runs on behind it. Refused with the window, before any flow, it is a window that
// cannot be had (the display's advice, status 2); at the first frame the flow is presented, and the
// scan could not go on (status 1). (On a server without shared memory, where SDL allocates the
// frame's pixels itself.)
TEST_P(NoSurface, IsSaidAndTheScanDoesNotRunOn) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    const SurfaceCase& c = GetParam();
    VirtualDisplay display("1280x1024", {"-extension", "MIT-SHM"});
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TemporaryFolder documents;
    std::vector<std::string> environment = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name(),
                                            std::string("LD_PRELOAD=") + OVRIX_RESOURCE_FAULTS,
                                            std::string("OVRIX_FAIL_MALLOC=") + c.fault,
                                            "OVRIX_FAIL_WITHIN=platform::(anonymous namespace)::SurfaceAsked::ask",
                                            "OVRIX_FAULT_LOG=/dev/stdout"};
    environment.insert(environment.end(), c.framebuffer.begin(), c.framebuffer.end());
    SampleProcess sample({"--scripted", "--scene", "good-capture", "--timeout", "20"}, documents.path(), SampleProcess::Stage::window,
                         environment);
    EXPECT_EQ(sample.finish(), c.status) << sample.printed();
    EXPECT_EQ(occurrences(sample.printed(), "malloc 1\n"), 1u) << "the allocation never came\n" << sample.printed();
    EXPECT_EQ(occurrences(sample.printed(), c.said), 1u) << sample.printed();
    EXPECT_EQ(occurrences(sample.printed(), "state: leveling"), 0u) << "the scan ran on\n" << sample.printed();
    EXPECT_TRUE(documents.names().empty()) << ::testing::PrintToString(documents.names());
}

INSTANTIATE_TEST_SUITE_P(WindowHostOnX11, NoSurface, ::testing::ValuesIn(kSurfaces),
                         [](const auto& info) { return std::string(info.param.name); });

// SDL stops giving the window a surface while the scan records: the scan could not go on, as when
// memory runs out there. Its outcome, last, says SDL's reason; what was recorded is removed; no advice
// about displays, for the window was shown.
TEST(WindowHostOnX11, ASurfaceRefusedWhileRecordingEndsTheScanAsOneThatCouldNotGoOn) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TemporaryFolder documents;
    SampleProcess sample({"--scripted", "--scene", "good-capture"}, documents.path(), SampleProcess::Stage::window,
                         {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name(), std::string("LD_PRELOAD=") + OVRIX_MOMENTS,
                          "OVRIX_AFTER_LINE=countdown: 5", "OVRIX_REFUSE_SURFACE_AFTER_LINE=Couldn't create window surface"});
    EXPECT_EQ(sample.finish(), 1) << sample.printed();
    const std::string outcome =
        "The scan could not go on (it was recording): SDL gives the window no surface to draw into (Couldn't create window surface).\n";
    EXPECT_TRUE(sample.printed().ends_with("\n" + outcome)) << sample.printed();
    EXPECT_EQ(occurrences(sample.printed(), "--headless"), 0u) << sample.printed();
    EXPECT_TRUE(documents.names().empty()) << ::testing::PrintToString(documents.names());
}

namespace {

// A window manager the sample's window is shown under, or none.
struct ManagerCase {
    const char* name;
    std::optional<VirtualDisplay::WindowManager> manager;
};

const std::vector<ManagerCase> kManagers = {
    {"openbox", VirtualDisplay::WindowManager::openbox},
    // No EWMH: its frame is measured once it has framed the window.
    {"twm", VirtualDisplay::WindowManager::twm},
    // Their toolbar and taskbar keep a strip of the screen out of the work area; fluxbox tells no
    // frame before it manages the window.
    {"fluxbox", VirtualDisplay::WindowManager::fluxbox},
    {"icewm", VirtualDisplay::WindowManager::icewm},
    {"none", std::nullopt},
};

void PrintTo(const ManagerCase& c, std::ostream* out) { *out << c.name; }

class UnderAWindowManager : public ::testing::TestWithParam<ManagerCase> {};

// The sample's window, points.
constexpr platform::Size kPhone{390, 844};

// The sample in a window on `display`, at the scale `scale` asks for (none: the display's own):
// where its frame was once the scan began, and how it ended.
struct PlacedRun {
    std::optional<VirtualDisplay::Geometry> frame;
    int status = -1;
    std::string printed;
};

PlacedRun runOn(const VirtualDisplay& display, const std::vector<std::string>& scale) {
    TemporaryFolder documents;
    std::vector<std::string> arguments = {"--scripted", "--scene", "never-level", "--timeout", "60"};
    arguments.insert(arguments.end(), scale.begin(), scale.end());
    SampleProcess sample(arguments, documents.path(), SampleProcess::Stage::window,
                         {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name()});
    PlacedRun run;
    if (sample.waitFor("state: leveling")) {
        run.frame = display.frameGeometry("OvrixKit sample");
        sample.signal(SIGTERM);
    }
    run.status = sample.finish();
    run.printed = sample.printed();
    return run;
}

// Wholly inside `area`, and centred there to the pixel.
void expectWhollyInsideAndCentred(const VirtualDisplay::Geometry& frame, const VirtualDisplay::Geometry& area) {
    const int left = frame.x - area.x;
    const int top = frame.y - area.y;
    const int right = area.x + area.width - frame.x - frame.width;
    const int bottom = area.y + area.height - frame.y - frame.height;
    EXPECT_GE(std::min({left, top, right, bottom}), 0) << "sticks out: " << left << " " << top << " " << right << " " << bottom;
    EXPECT_LE(std::abs(left - right), 1) << left << " left, " << right << " right";
    EXPECT_LE(std::abs(top - bottom), 1) << top << " above, " << bottom << " below";
}

std::string decimal(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

// Under each window manager, the window with the frame it adds is wholly inside the usable area (the
// work area the window manager publishes, less its panels; else the screen), centred there: at the
// display's own factor (1 under Xvfb, too tall for 768 pixels), which gives way to the largest scale
// at which the window with its frame fits. The largest scale at which the window alone fits is refused
// when there is a frame, naming the largest that fits with it, and that scale fits, as large as the
// display's factor gave way to, and a hundredth more would not.
TEST_P(UnderAWindowManager, TheWindowWithItsFrameIsWhollyInTheUsableAreaCentred) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    const ManagerCase& c = GetParam();
    if (c.manager && !VirtualDisplay::windowManagerAvailable(*c.manager)) {
        GTEST_SKIP() << "no " << c.name << " here (scripts/setup --tests installs it)";
    }
    VirtualDisplay display("1366x768");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    if (c.manager) {
        ASSERT_TRUE(display.startWindowManager(*c.manager));
        ASSERT_TRUE(display.waitUntilManaged()) << c.name << " did not manage the screen";
    }
    const VirtualDisplay::Geometry area = display.usableArea();
    const PlacedRun atTheFactor = runOn(display, {});
    ASSERT_TRUE(atTheFactor.frame) << atTheFactor.printed;
    EXPECT_EQ(atTheFactor.status, 128 + SIGTERM) << atTheFactor.printed;
    expectWhollyInsideAndCentred(*atTheFactor.frame, area);

    const double unframed =
        platform::WindowPlacement::largestScaleThatFits(kPhone, platform::Rect(area.x, area.y, area.width, area.height));
    const PlacedRun asked = runOn(display, {"--scale", decimal(unframed)});
    if (!c.manager) {
        ASSERT_TRUE(asked.frame) << asked.printed;
        EXPECT_EQ(*asked.frame, *atTheFactor.frame);
        return;
    }
    EXPECT_EQ(asked.status, 2) << asked.printed;
    EXPECT_FALSE(asked.frame) << "shown at a scale whose frame does not fit";
    const std::string named = "; the largest scale that fits is ";
    const std::size_t at = asked.printed.find(named);
    ASSERT_NE(at, std::string::npos) << asked.printed;
    EXPECT_NE(asked.printed.find(": --scale: window does not fit the screen: at scale " + decimal(unframed) +
                                            " it is larger than the screen's " + std::to_string(area.width) + "×" +
                                            std::to_string(area.height) + " in the frame its window manager adds ("),
              std::string::npos)
        << asked.printed;
    const std::string largest = asked.printed.substr(at + named.size(), asked.printed.find('\n', at) - at - named.size());

    const PlacedRun atTheLargest = runOn(display, {"--scale", largest});
    ASSERT_TRUE(atTheLargest.frame) << atTheLargest.printed;
    EXPECT_EQ(atTheLargest.status, 128 + SIGTERM) << atTheLargest.printed;
    expectWhollyInsideAndCentred(*atTheLargest.frame, area);
    EXPECT_EQ(*atTheLargest.frame, *atTheFactor.frame) << "the display's factor gave way to another scale than " << largest;
    // The frame's own pixels, around a window a hundredth larger: too much for the area.
    const auto [width, height] = platform::Canvas::pixelSizeOf(kPhone, std::stod(largest));
    const auto [widerWidth, tallerHeight] = platform::Canvas::pixelSizeOf(kPhone, std::stod(largest) + 0.01);
    EXPECT_TRUE(atTheLargest.frame->width - width + widerWidth > area.width ||
                atTheLargest.frame->height - height + tallerHeight > area.height)
        << largest << " is not the largest scale that fits";
}

INSTANTIATE_TEST_SUITE_P(WindowHostOnX11, UnderAWindowManager, ::testing::ValuesIn(kManagers),
                         [](const auto& info) { return std::string(info.param.name); });
