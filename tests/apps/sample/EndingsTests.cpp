// Every way a capture can end other than by its own Continue, one row each: what ends it, when, and
// what must hold afterwards: the flow or the program ends within its budget, no recording folder or
// partial archive is left, an archive finished before the end is kept and reported once, and nothing
// holds the capture any more. Each row is a test of its own (they run side by side). The flow's close
// button at each page is the table of FlowTests (CloseAt); releasing the controller mid-capture is
// there too. A closed output is no ending: the capture goes on and ends as it would.

#include <gtest/gtest.h>

#include <signal.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/GlobalThreadCount.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "testing/doubles/RecordingSpeechEngine.hpp"
#include "testing/scan/FlowRun.hpp"
#include "tests/apps/sample/ArchiveChecks.hpp"
#include "tests/apps/sample/CaptureRun.hpp"
#include "tests/apps/sample/SampleProgram.hpp"
#include "tests/apps/sample/VirtualDisplay.hpp"
#include "tests/support/TimeLimits.hpp"

using namespace ovrix;
using namespace ovrix::testing;
using S = CaptureSessionState;

namespace {

// The background pool at another size for as long as this lives.
class PoolSize {
public:
    explicit PoolSize(unsigned threads) : before_(platform::globalThreadCount()) {
        if (threads > 0) platform::setGlobalThreadCount(threads);
    }
    ~PoolSize() { platform::setGlobalThreadCount(before_); }
    PoolSize(const PoolSize&) = delete;
    PoolSize& operator=(const PoolSize&) = delete;

private:
    unsigned before_;
};

// Serves the main queue, without moving virtual time, until `done` holds; false when it never did
// (work on other threads that hangs). A safety net, not a measurement: 30 s on an idle machine is far
// beyond any ending.
bool serveUntil(platform::ManualClock& clock, const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + timeLimit(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        clock.runUntilIdle();
        std::this_thread::yield();
    }
    return true;
}

// When an ending lands: once the program has reported `after` (a line it prints, or the host hears),
// and, in a flow on the test's own clock, `delay` seconds of virtual time later.
struct Moment {
    const char* after;
    double delay = 0;
    // A recording that had been packed, or was being packed, is kept.
    bool archiveKept = false;
    // The capture's state then.
    const char* state = "";
};

const Moment kVolumeCard{"state: idle", 0.5, false, "idle"};
const Moment kLeveling{"state: leveling", 1, false, "leveling"};
const Moment kPositioning{"state: positioning", 1, false, "positioning"};
const Moment kPosing{"state: posing", 1, false, "posing"};
const Moment kRecording{"countdown: 5", 0, false, "recording"};
const Moment kPacking{"state: processing", 0, true, "processing"};
const Moment kCompletionSheet{"state: finished", 0.5, true, "finished"};

// The states in the order a capture goes through them.
std::size_t stateOrder(const std::string& state) {
    static const std::vector<std::string> order = {"idle", "leveling", "positioning", "posing", "recording", "processing", "finished"};
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), state) - order.begin());
}

// The scene a program on the fast clock plays for the moment: one whose phone is never level holds
// the flow in leveling, so a signal sent there lands there; past leveling nothing holds it.
const char* sceneHolding(const Moment& moment) {
    return moment.state == std::string("leveling") ? "never-level" : "good-capture";
}

enum class Ending {
    // The person closes the window (the host hears SDL_QUIT), the flow shown in a real window.
    windowClosed,
    // Ctrl-C, SIGTERM or SIGHUP (the terminal closed) to the sample host, headless on the virtual clock.
    interrupted,
    terminated,
    hungUp,
    // SIGHUP to a sample host started with it ignored (nohup): it goes on to its time limit.
    hangUpIgnored,
    // What the program prints is no longer read (piped into head): the capture goes on and ends as
    // it would, at its time limit or with its archive.
    outputClosed,
    // On a display of the test's own (Xvfb): another X client destroys the program's window, or ends
    // the program's connection (`xdotool windowkill`, xkill, a window manager's force close), or the
    // X server ends.
    windowDestroyed,
    connectionKilled,
    serverEnded,
    // The same destruction with a window manager running, which frames the window.
    windowDestroyedUnderAWindowManager,
    // The window manager ends (as `openbox --exit` or a logout ends it), handing the window back to
    // the root: nothing ends for the program, whose scan goes on to its archive.
    windowManagerEnded,
    // The same server's end during the turn, the program on the real clock with a person at its
    // window who pressed its buttons with the mouse: every thread that hands the main thread work
    // wakes the window's wait meanwhile.
    serverEndedUnderTheMouse,
    // The host's time limit, in a window where nobody presses anything, or headless with the
    // scripted person.
    timeLimitInAWindow,
    timeLimitHeadless,
    // The flow's close lands in the very turn the capture moves on to processing: the cancellation
    // and the packing are queued together.
    closeRacingProcessing,
    // The process is killed (SIGKILL: nothing of it runs after), then the sample is run again.
    killedThenStartedAgain,
    // The X server stops answering (SIGSTOP: a display that hangs, a stalled remote connection) at
    // the moment, before the program starts when there is none, and then Ctrl-C or SIGTERM comes,
    // or SIGTERM and Ctrl-C after it. The program in its window ends within its bound whatever its
    // main thread waits for, and the next start removes what it had recorded.
    interruptedWithTheDisplayStopped,
    terminatedWithTheDisplayStopped,
    terminatedTwiceWithTheDisplayStopped,
    // SIGTERM at the moment, and the X server stops answering once the program has said how the
    // scan ended: the window's teardown waits for it past the signal's bound, and the outcome said
    // stays the last word.
    terminatedThenTheDisplayStopped,
    // The window manager hangs (stopped once it manages the screen) and never maps the program's
    // window: the time limit, Ctrl-C or SIGTERM end the flow as on the screen. When it answers again
    // the window shows, and the scan goes on to its archive.
    timeLimitWithTheWindowManagerStopped,
    interruptedWithTheWindowManagerStopped,
    terminatedWithTheWindowManagerStopped,
    windowManagerAnsweringAgain,
    // The window manager that hangs is killed (SIGKILL, leaving what it marked on the root): the
    // window shows without it, and takes the keyboard focus, as where none runs.
    windowManagerKilledWhileStopped,
};

struct EndingCase {
    const char* name;
    Ending how;
    Moment when{""};
    unsigned poolThreads = 0;  // 0: the pool as it is
    // Further settings of the program's environment.
    std::vector<std::string> environment = {};
    // The window manager, where one runs.
    VirtualDisplay::WindowManager windowManager = VirtualDisplay::WindowManager::openbox;
};

// An accelerated framebuffer asked for: SDL draws into a window it makes anew for it.
const std::vector<std::string> kAccelerated = withOpenGL({"SDL_FRAMEBUFFER_ACCELERATION=1"});

const std::vector<EndingCase> kEndings = {
    {"window_closed_at_the_volume_card", Ending::windowClosed, kVolumeCard},
    {"window_closed_while_leveling", Ending::windowClosed, kLeveling},
    {"window_closed_while_positioning", Ending::windowClosed, kPositioning},
    {"window_closed_while_posing", Ending::windowClosed, kPosing},
    {"window_closed_while_recording", Ending::windowClosed, kRecording},
    {"window_closed_while_packing", Ending::windowClosed, kPacking},
    {"window_closed_at_the_completion_sheet", Ending::windowClosed, kCompletionSheet},
    {"sigint_while_leveling", Ending::interrupted, kLeveling},
    {"sigint_while_recording", Ending::interrupted, kRecording},
    {"sigint_while_packing", Ending::interrupted, kPacking},
    {"sigterm_while_leveling", Ending::terminated, kLeveling},
    {"sigterm_while_recording", Ending::terminated, kRecording},
    {"sigterm_while_packing", Ending::terminated, kPacking},
    {"sigterm_at_the_completion_sheet", Ending::terminated, kCompletionSheet},
    {"sighup_while_leveling", Ending::hungUp, kLeveling},
    {"sighup_while_recording", Ending::hungUp, kRecording},
    {"sighup_ignored_under_nohup", Ending::hangUpIgnored, kLeveling},
    {"output_closed_while_leveling", Ending::outputClosed, kLeveling},
    {"output_closed_while_recording", Ending::outputClosed, kRecording},
    {"window_destroyed_by_another_client_while_leveling", Ending::windowDestroyed, kLeveling},
    {"window_destroyed_under_a_window_manager_at_the_volume_card", Ending::windowDestroyedUnderAWindowManager, kVolumeCard},
    {"window_destroyed_under_a_window_manager_while_positioning", Ending::windowDestroyedUnderAWindowManager, kPositioning},
    {"window_manager_ended_while_recording", Ending::windowManagerEnded, kRecording},
    {"x_connection_killed_while_recording", Ending::connectionKilled, kRecording},
    {"x_connection_killed_while_packing", Ending::connectionKilled, kPacking},
    {"x_connection_killed_at_the_completion_sheet", Ending::connectionKilled, kCompletionSheet},
    {"x_server_ended_at_the_completion_sheet", Ending::serverEnded, kCompletionSheet},
    {"x_server_ended_during_the_turn_with_the_mouse", Ending::serverEndedUnderTheMouse},
    {"time_limit_in_a_window_nobody_uses", Ending::timeLimitInAWindow},
    {"time_limit_while_recording", Ending::timeLimitHeadless},
    {"close_racing_processing_pool_1", Ending::closeRacingProcessing, {""}, 1},
    {"close_racing_processing_pool_2", Ending::closeRacingProcessing, {""}, 2},
    {"close_racing_processing_pool_4", Ending::closeRacingProcessing, {""}, 4},
    {"killed_while_recording_then_started_again", Ending::killedThenStartedAgain},
    {"sigterm_with_the_display_stopped_before_the_start", Ending::terminatedWithTheDisplayStopped},
    {"sigint_with_the_display_stopped_before_the_start", Ending::interruptedWithTheDisplayStopped},
    {"sigint_with_the_display_stopped_while_positioning", Ending::interruptedWithTheDisplayStopped, kPositioning},
    {"sigterm_with_the_display_stopped_while_recording", Ending::terminatedWithTheDisplayStopped, kRecording},
    {"sigterm_then_sigint_with_the_display_stopped_while_posing", Ending::terminatedTwiceWithTheDisplayStopped, kPosing},
    {"sigterm_while_recording_then_the_display_stopped", Ending::terminatedThenTheDisplayStopped, kRecording},
    {"time_limit_with_the_window_manager_stopped", Ending::timeLimitWithTheWindowManagerStopped},
    {"sigint_with_the_window_manager_stopped", Ending::interruptedWithTheWindowManagerStopped},
    {"sigterm_with_the_window_manager_stopped", Ending::terminatedWithTheWindowManagerStopped},
    {"window_manager_answering_again", Ending::windowManagerAnsweringAgain},
    {"window_manager_killed_while_stopped", Ending::windowManagerKilledWhileStopped},
    // twm, which puts no marker on the root window, is a window manager all the same.
    {"sigterm_with_twm_stopped", Ending::terminatedWithTheWindowManagerStopped, {""}, 0, {}, VirtualDisplay::WindowManager::twm},
    // The window SDL makes anew for an accelerated framebuffer is the one watched, and the one shown.
    {"window_destroyed_with_an_accelerated_framebuffer_while_leveling", Ending::windowDestroyed, kLeveling, 0, kAccelerated},
    {"window_destroyed_under_a_window_manager_with_an_accelerated_framebuffer_while_positioning",
     Ending::windowDestroyedUnderAWindowManager, kPositioning, 0, kAccelerated},
    {"x_connection_killed_with_an_accelerated_framebuffer_while_recording", Ending::connectionKilled, kRecording, 0, kAccelerated},
    {"x_server_ended_with_an_accelerated_framebuffer_at_the_completion_sheet", Ending::serverEnded, kCompletionSheet, 0,
     kAccelerated},
    {"time_limit_with_the_window_manager_stopped_and_an_accelerated_framebuffer", Ending::timeLimitWithTheWindowManagerStopped,
     {""}, 0, kAccelerated},
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class Endings : public ::testing::TestWithParam<EndingCase> {};

// What the capture leaves in a documents folder: no folder of frames, no partial archive; the
// archive alone when one was kept.
void expectOnlyTheArchive(const std::vector<std::string>& names, const std::optional<platform::URL>& archive, bool kept) {
    if (!kept) {
        EXPECT_TRUE(names.empty()) << ::testing::PrintToString(names);
        EXPECT_FALSE(archive);
        return;
    }
    ASSERT_TRUE(archive) << ::testing::PrintToString(names);
    EXPECT_EQ(names, std::vector<std::string>{fs::path(archive->path()).filename()});
    EXPECT_NE(shell("unzip -tq '" + archive->path() + "'").find("No errors"), std::string::npos);
}

// The program's budget, read from what it printed (each line starts with its time on the virtual
// clock): the host's close came, the frame under way when it came was the last to pass (as for the
// window's close), and the program did not wait out its limit for a capture that would not go.
void expectEndedPromptly(const std::string& printed) {
    const auto closed = printed.find("s  the host closes the flow: ");
    ASSERT_NE(closed, std::string::npos) << printed;
    const double closedAt = std::stod(printed.substr(printed.rfind('\n', closed) + 1));
    for (auto at = printed.find('\n', closed); at != std::string::npos; at = printed.find('\n', at + 1)) {
        const auto time = printed.find_first_not_of(' ', at + 1);
        if (time == std::string::npos || !std::isdigit(static_cast<unsigned char>(printed[time]))) continue;
        EXPECT_LE(std::stod(printed.substr(time)) - closedAt, 2 * (1.0 / 30) + 0.005) << printed;
    }
    EXPECT_EQ(occurrences(printed, "the capture did not end within"), 0u) << printed;
}

// The sample's flow in a real window (SDL's dummy video driver) on the virtual clock, with the
// scripted person; the person closes the window at the moment.
void windowClosed(const Moment& moment) {
    platform::ManualClock clock;
    platform::sim::SimulatedWorld phone(platform::sim::SimulatedWorld::shippedScene("good-capture"));
    auto analytics = std::make_shared<platform::analytics::RecordingAnalyticsClient>();
    auto idleTimer = std::make_shared<platform::device::RecordingIdleTimer>();
    PhoneFakes fakes("endings", analytics, idleTimer,
                     PhoneFakes::Screens{std::make_shared<platform::av::RecordingSpeechEngine>(
                                             std::vector<platform::av::SpeechSynthesisVoice>{{"us", "Voice", "en-US", {}}}, 0.1),
                                         platform::av::AudioMixer::makeSilent()});
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    scan::WindowStage stage;

    std::vector<std::string> heard;
    std::optional<double> closedAt;
    const auto report = [&](const std::string& line) {
        heard.push_back(line);
        if (closedAt || line.find(moment.after) == std::string::npos) return;
        closedAt = clock.elapsed() + moment.delay;
        platform::DispatchQueue::main().asyncAfter(moment.delay, [] {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
    };
    scan::FlowRunOptions options;
    options.timeout = 90;
    auto run = std::make_shared<scan::FlowRun>(stage, &clock, options, report);
    const auto outcome = run->run();

    ASSERT_TRUE(closedAt) << "never reached: " << moment.after;
    EXPECT_EQ(outcome.ending, scan::HostEnding::windowClosed);
    // The close is heard at the next frame, and the ending takes no time of the flow's.
    EXPECT_LE(clock.elapsed() - *closedAt, 2 * (1.0 / 30) + 1e-9);
    EXPECT_TRUE(outcome.captureReleased);
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const std::string& l) { return l.starts_with("  archive: "); }),
              moment.archiveKept ? 1 : 0);
    expectOnlyTheArchive(fakes.documentNames(), outcome.archive, moment.archiveKept);
}

// The archive the program printed, if any.
std::optional<platform::URL> archivePrinted(const std::string& printed) {
    const auto at = printed.find("Archive: ");
    if (at == std::string::npos) return std::nullopt;
    return platform::URL::fileURL(printed.substr(at + 9, printed.find('\n', at) - at - 9));
}

// Ctrl-C, SIGTERM or SIGHUP at the moment, to the sample host run as a person runs it. The program's
// report of where the capture stood is what is checked: on the fast clock it may have moved on from
// the line the test waited for by the time the signal lands, never back.
void signalled(int signal, const Moment& moment) {
    TemporaryFolder documents;
    SampleProcess sample({"--scene", sceneHolding(moment)}, documents.path());
    // At once: the program runs on, the moment's own delay is for the flows on the test's clock.
    ASSERT_TRUE(sample.waitFor(moment.after)) << sample.printed();
    sample.signal(signal);
    EXPECT_EQ(sample.finish(), 128 + signal) << sample.printed();
    const std::string& printed = sample.printed();
    expectEndedPromptly(printed);
    const auto archive = archivePrinted(printed);
    EXPECT_LE(occurrences(printed, "Archive: "), 1u) << printed;
    if (moment.archiveKept) {
        EXPECT_TRUE(archive) << printed;
    } else if (archive) {
        // Only a recording that had gone on to be packed is kept.
        EXPECT_NE(printed.find("state: processing"), std::string::npos) << printed;
    } else {
        const std::string word = signal == SIGINT ? "Interrupted" : signal == SIGTERM ? "Terminated" : "Hung up";
        const std::string said = word + " before the scan finished (it was ";
        const auto at = printed.find(said);
        ASSERT_NE(at, std::string::npos) << printed;
        EXPECT_EQ(occurrences(printed, said), 1u) << printed;
        const std::string state = printed.substr(at + said.size(), printed.find(')', at) - at - said.size());
        EXPECT_GE(stateOrder(state), stateOrder(moment.state)) << printed;
        EXPECT_LT(stateOrder(state), stateOrder("processing")) << printed;
        // A phone never level holds the flow in leveling.
        if (moment.state == std::string("leveling")) {
            EXPECT_EQ(state, "leveling") << printed;
        }
    }
    expectOnlyTheArchive(documents.names(), archive, archive.has_value());
}

// SIGHUP to a program that was started with it ignored: it stays ignored, and the scan goes on to
// the time limit.
void hangUpIgnored(const Moment& moment) {
    TemporaryFolder documents;
    SampleProcess sample({"--scene", sceneHolding(moment), "--timeout", "5"}, documents.path(),
                         SampleProcess::Stage::headless, {}, true);
    ASSERT_TRUE(sample.waitFor(moment.after)) << sample.printed();
    sample.signal(SIGHUP);
    EXPECT_EQ(sample.finish(), 1) << sample.printed();
    EXPECT_EQ(occurrences(sample.printed(), "The scan did not finish within the time limit of 5 s (it was leveling)."), 1u)
        << sample.printed();
    expectOnlyTheArchive(documents.names(), std::nullopt, false);
}

// Nobody reads the program's output from the moment on: it ends as it would have, at the time limit
// while leveling (the phone is never level), with its archive once recording.
void outputClosed(const Moment& moment) {
    TemporaryFolder documents;
    const bool recording = moment.state == std::string("recording");
    SampleProcess sample({"--scene", sceneHolding(moment), "--timeout", recording ? "120" : "5"}, documents.path());
    ASSERT_TRUE(sample.waitFor(moment.after)) << sample.printed();
    sample.closeOutput();
    EXPECT_EQ(sample.finish(), recording ? 0 : 1);
    const auto names = documents.names();
    if (!recording) {
        EXPECT_TRUE(names.empty()) << ::testing::PrintToString(names);
        return;
    }
    ASSERT_EQ(names.size(), 1u) << ::testing::PrintToString(names);
    EXPECT_TRUE(names[0].starts_with("recording_") && names[0].ends_with(".zip")) << names[0];
    EXPECT_NE(shell("unzip -tq '" + (documents.path() / names[0]).string() + "'").find("No errors"), std::string::npos);
}

// The program's window on a real X display taken away at the moment, by another client or by the
// server's end: the flow is closed as by the window's close, not ended by Xlib's error exit. What
// was recorded is removed; a recording packed, or being packed, is kept and reported.
void windowTakenAway(Ending how, const Moment& moment, const std::vector<std::string>& environment) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    if (how == Ending::windowDestroyedUnderAWindowManager) {
        if (!VirtualDisplay::windowManagerAvailable()) GTEST_SKIP() << "no window manager here (scripts/setup --tests installs it)";
        ASSERT_TRUE(display.startWindowManager());
    }
    TemporaryFolder documents;
    std::vector<std::string> onTheDisplay = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name()};
    onTheDisplay.insert(onTheDisplay.end(), environment.begin(), environment.end());
    SampleProcess sample({"--scripted", "--scene", sceneHolding(moment)}, documents.path(), SampleProcess::Stage::window,
                         onTheDisplay);
    ASSERT_TRUE(sample.waitFor(moment.after)) << sample.printed();
    const std::string title = "OvrixKit sample";
    if (how == Ending::windowDestroyedUnderAWindowManager) {
        ASSERT_TRUE(display.waitUntilFramed(title)) << sample.printed();
    }
    if (how == Ending::windowDestroyed || how == Ending::windowDestroyedUnderAWindowManager) {
        ASSERT_TRUE(display.destroyWindow(title)) << sample.printed();
    } else if (how == Ending::connectionKilled) {
        ASSERT_TRUE(display.killClient(title)) << sample.printed();
    } else {
        display.stop();
    }
    EXPECT_EQ(sample.finish(), moment.archiveKept ? 0 : 1) << sample.printed();
    const std::string& printed = sample.printed();
    EXPECT_EQ(occurrences(printed, "the host closes the flow: the window was closed"), 1u) << printed;
    if (!moment.archiveKept) {
        const std::string stood = moment.state == std::string("idle") ? "it had not started" : std::string("it was ") + moment.state;
        const std::string outcome = "The window was closed before the scan finished (" + stood + ").\n";
        EXPECT_EQ(occurrences(printed, outcome), 1u) << printed;
        // The last word: nothing the capture had queued (a body-pose request) is said after it.
        EXPECT_TRUE(printed.ends_with(outcome)) << printed;
    }
    // Xlib's own reports: an error about the window, a connection it calls broken.
    EXPECT_EQ(occurrences(printed, "X Error"), 0u) << printed;
    EXPECT_EQ(occurrences(printed, "X connection to"), 0u) << printed;
    EXPECT_EQ(occurrences(printed, "XIO:"), 0u) << printed;
    expectEndedPromptly(printed);
    const auto archive = archivePrinted(printed);
    EXPECT_LE(occurrences(printed, "Archive: "), 1u) << printed;
    expectOnlyTheArchive(documents.names(), archive, moment.archiveKept);
}

// The window manager ends while the program records: the window goes back to the root, and SDL's
// last questions about the frame it was in (gone with its manager) bring errors about a window that
// is not the program's, which end nothing. The scan goes on to its archive.
void windowManagerEnded(const Moment& moment) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    if (!VirtualDisplay::windowManagerAvailable()) GTEST_SKIP() << "no window manager here (scripts/setup --tests installs it)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(display.startWindowManager());
    TemporaryFolder documents;
    SampleProcess sample({"--scripted", "--scene", "good-capture"}, documents.path(), SampleProcess::Stage::window,
                         {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name()});
    ASSERT_TRUE(sample.waitFor(moment.after)) << sample.printed();
    ASSERT_TRUE(display.waitUntilFramed("OvrixKit sample")) << sample.printed();
    display.stopWindowManager();
    EXPECT_EQ(sample.finish(), 0) << sample.printed();
    const std::string& printed = sample.printed();
    EXPECT_EQ(occurrences(printed, "X Error"), 0u) << printed;
    expectOnlyTheArchive(documents.names(), archivePrinted(printed), true);
}

// A person at the window presses Continue on the volume card and "Level my phone" with the mouse, on
// the real clock; the simulated person does the rest, and the X server ends when the phone says to
// turn. The window is closed for the flow, and Xlib ends nothing: no connection of the process to
// the server, the window's or another, is used once the server is gone.
void serverEndedUnderTheMouse() {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TemporaryFolder documents;
    SampleProcess sample({"--scene", "good-capture", "--scale", "1"}, documents.path(),
                         SampleProcess::Stage::windowOnTheRealClock,
                         {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name()});
    const std::string title = "OvrixKit sample";
    // Where the two buttons lie in the window at one pixel a point. Each is pressed until the flow
    // moves on, as a person presses again a button that did not answer (the card may still be coming
    // in).
    const auto pressUntil = [&](int x, int y, const std::string& next) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (!display.click(title, x, y)) return false;
            if (sample.waitFor(next, 1.5)) return true;
        }
        return false;
    };
    ASSERT_TRUE(sample.waitFor("state: idle")) << sample.printed();
    ASSERT_TRUE(pressUntil(195, 602, "state: leveling")) << "Continue on the volume card\n" << sample.printed();
    ASSERT_TRUE(pressUntil(195, 655, "state: positioning")) << "\"Level my phone\"\n" << sample.printed();
    ASSERT_TRUE(sample.waitFor("says: \"Turn now\"")) << sample.printed();
    display.stop();
    EXPECT_EQ(sample.finish(), 1) << sample.printed();
    const std::string& printed = sample.printed();
    EXPECT_EQ(occurrences(printed, "the host closes the flow: the window was closed"), 1u) << printed;
    EXPECT_EQ(occurrences(printed, "The window was closed before the scan finished (it was recording)."), 1u) << printed;
    EXPECT_EQ(occurrences(printed, "X connection to"), 0u) << printed;
    EXPECT_EQ(occurrences(printed, "XIO:"), 0u) << printed;
    expectOnlyTheArchive(documents.names(), std::nullopt, false);
}

// The host's time limit closes the flow as its close button would, and says where the capture was.
// In a window on a display (one of the test's own) where nobody presses anything, or headless with
// the scripted person.
void timeLimit(bool inAWindow) {
    std::optional<VirtualDisplay> display;
    if (inAWindow) {
        if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
        display.emplace();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
    }
    TemporaryFolder documents;
    const std::vector<std::string> arguments =
        inAWindow ? std::vector<std::string>{"--scene", "good-capture", "--timeout", "20"}
                  : std::vector<std::string>{"--scene", "good-capture", "--timeout", "30"};
    SampleProcess sample(arguments, documents.path(), inAWindow ? SampleProcess::Stage::window : SampleProcess::Stage::headless,
                         inAWindow ? std::vector<std::string>{"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display->name()}
                                   : std::vector<std::string>{});
    EXPECT_EQ(sample.finish(), 1) << sample.printed();
    const std::string expected = inAWindow ? "The scan did not finish within the time limit of 20 s (it had not started)."
                                           : "The scan did not finish within the time limit of 30 s (it was recording).";
    EXPECT_EQ(occurrences(sample.printed(), expected), 1u) << sample.printed();
    expectEndedPromptly(sample.printed());
    expectOnlyTheArchive(documents.names(), std::nullopt, false);
}

// The capture driven as the pages drive it; the close is asked for from inside the change to
// processing, before the step's packing is queued behind it.
void closeRacingProcessing() {
    CaptureRun run("good-capture");
    std::optional<platform::Task<void>> closing;
    auto race = run.session->pub_state().sink([&](S state) {
        if (state == S::processing && !closing) closing = run.session->cancel();
    });
    run.runUntil(S::processing);
    ASSERT_TRUE(closing) << "the capture never reached processing: " << ::testing::PrintToString(run.driver->outcome().states);
    ASSERT_TRUE(serveUntil(run.clock(), [&] { return closing->isDone(); })) << "the close never ended";
    run.clock().runUntilIdle();
    race.cancel();

    // The recording being packed was finished and published before the return to idle; nothing else
    // of it is left.
    const auto url = run.session->recordingUrl.get();
    const auto& states = run.driver->outcome().states;
    EXPECT_EQ(std::vector<S>(states.end() - 2, states.end()), (std::vector<S>{S::finished, S::idle}));
    expectOnlyTheArchive(run.documents(), url, true);

    // The session is free to go.
    const std::weak_ptr<CaptureSession> session = run.session;
    run.driver.reset();
    run.session.reset();
    EXPECT_TRUE(serveUntil(run.clock(), [&] { return session.expired(); }));
}

// What a killed capture left stays until the next start, which removes it and says so once.
void killedThenStartedAgain() {
    TemporaryFolder documents;
    {
        SampleProcess killed({"--scene", "good-capture"}, documents.path());
        ASSERT_TRUE(killed.waitFor("countdown: 5")) << killed.printed();
        killed.signal(SIGKILL);
        EXPECT_EQ(killed.finish(), 128 + SIGKILL);
    }
    const auto left = documents.names();
    ASSERT_EQ(left.size(), 1u) << "the folder of frames";
    ASSERT_TRUE(left[0].starts_with("recording_") && fs::is_directory(documents.path() / left[0]));

    // Started again, and ended as soon as its capture has started.
    SampleProcess next({"--scene", "good-capture"}, documents.path());
    ASSERT_TRUE(next.waitFor("state: leveling")) << next.printed();
    next.signal(SIGTERM);
    EXPECT_EQ(next.finish(), 128 + SIGTERM);
    EXPECT_EQ(occurrences(next.printed(), "Removed what interrupted captures left in " + documents.path().string() +
                                              ": " + left[0] + "\n"),
              1u)
        << next.printed();
    EXPECT_TRUE(documents.names().empty());
}

// The signals `process` has blocked (SigBlk), or those sent to it that it has not taken yet (ShdPnd),
// from /proc.
unsigned long long signalsIn(pid_t process, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    }
    return 0;
}

bool holds(unsigned long long signals, int signal) { return (signals & (1ULL << (signal - 1))) != 0; }

// Waits until `done` holds of `process`'s signals, looking every few milliseconds; false when it did
// not within a minute (on an idle machine).
bool waitForSignals(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + ovrix::testing::timeLimit(60);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// An ending signal ends the program within two seconds, whatever its main thread is doing. Built
// with a sanitizer, the flow's own ending takes about three times as long, and LeakSanitizer's look
// through the memory at the exit adds half a second more.
void expectWithinTheSignalsBound(std::chrono::steady_clock::duration took, const std::string& printed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr double kBound = 2 * 3;
#else
    constexpr double kBound = 2;
#endif
    EXPECT_LE(took, ovrix::testing::timeLimit(kBound))
        << std::chrono::duration<double>(took).count() << " s after the signal\n" << printed;
}

// The display stops answering at the moment (before the start when there is none), then `signals`
// come to the program in its window. It ends by the last of them while the display still does not
// answer: by its own ending when its main thread took the signal in time, else as the signal ends a
// process, saying so. What it recorded is then left, and removed by the next start.
void signalledWithTheDisplayStopped(const std::vector<int>& signals, const Moment& moment) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const bool beforeTheStart = std::string(moment.after).empty();
    if (beforeTheStart) display.stopAnswering();
    TemporaryFolder documents;
    SampleProcess sample({"--scripted", "--scene", "good-capture"}, documents.path(), SampleProcess::Stage::window,
                         {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name()});
    if (beforeTheStart) {
        // Nothing is printed before the window shows: the signals are sent once the program holds them
        // (it blocks them as it starts to watch them).
        ASSERT_TRUE(waitForSignals([&] {
            const auto blocked = signalsIn(sample.pid(), "SigBlk");
            return holds(blocked, SIGINT) && holds(blocked, SIGTERM);
        })) << sample.printed();
    } else {
        ASSERT_TRUE(sample.waitFor(moment.after)) << sample.printed();
        display.stopAnswering();
    }
    // Each after the one before was taken: signals pending together are taken lowest first.
    std::optional<std::chrono::steady_clock::time_point> firstSent;
    for (const int signal : signals) {
        ASSERT_TRUE(waitForSignals([&] { return signalsIn(sample.pid(), "ShdPnd") == 0; })) << sample.printed();
        sample.signal(signal);
        if (!firstSent) firstSent = std::chrono::steady_clock::now();
    }
    const int status = sample.finish();
    const auto took = std::chrono::steady_clock::now() - *firstSent;
    display.answerAgain();
    const std::string& printed = sample.printed();
    EXPECT_EQ(status, 128 + signals.back()) << printed;
    expectWithinTheSignalsBound(took, printed);
    const std::string name = signals.back() == SIGINT ? "SIGINT" : "SIGTERM";
    if (signals.size() > 1) {
        EXPECT_EQ(occurrences(printed, "ovrix-sample: " + name + " after SIGTERM: the program ends at once"), 1u) << printed;
    } else if (beforeTheStart) {
        EXPECT_EQ(occurrences(printed, "ovrix-sample: " + name + ", and the program does not answer: it ends at once"), 1u)
            << printed;
    }
    EXPECT_EQ(occurrences(printed, "Archive: "), 0u) << printed;
    display.stop();
    SampleProcess next({"--scene", "never-level", "--timeout", "1", "--quiet"}, documents.path());
    EXPECT_EQ(next.finish(), 1) << next.printed();
    EXPECT_TRUE(documents.names().empty()) << ::testing::PrintToString(documents.names()) << "\n" << next.printed();
}

// SIGTERM at the moment to the program in its window; the display stops answering as soon as the
// program has said how the scan ended, and the teardown that follows is held there (by a library
// preloaded into the program, which holds the thread that printed the line): it cannot end, whatever
// the display's round trips had done meanwhile, and the signal's bound ends the process: with the
// status the outcome gave, and nothing said after the outcome, for nothing is left for a next start.
void terminatedThenTheDisplayStopped(const Moment& moment) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a library preloaded before a sanitizer's runtime cannot run";
#endif
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TemporaryFolder documents;
    const std::string outcome = "Terminated before the scan finished (it was ";
    SampleProcess sample({"--scripted", "--scene", "good-capture"}, documents.path(), SampleProcess::Stage::window,
                         {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name(), std::string("LD_PRELOAD=") + OVRIX_MOMENTS,
                          "OVRIX_AFTER_LINE=" + outcome, "OVRIX_HOLD_AFTER_LINE=1"});
    ASSERT_TRUE(sample.waitFor(moment.after)) << sample.printed();
    sample.signal(SIGTERM);
    const std::string outcomeEnd = "): what it had recorded is removed.\n";
    ASSERT_TRUE(sample.waitFor(outcome) && sample.waitFor(outcomeEnd)) << sample.printed();
    display.stopAnswering();
    const int status = sample.finish();
    display.answerAgain();
    const std::string& printed = sample.printed();
    EXPECT_EQ(status, 128 + SIGTERM) << printed;
    EXPECT_EQ(occurrences(printed, outcome), 1u) << printed;
    EXPECT_TRUE(printed.ends_with(outcomeEnd)) << "said after the outcome:\n" << printed;
    expectOnlyTheArchive(documents.names(), std::nullopt, false);
}

// A window manager that hangs (stopped once it manages the screen) never maps the program's window.
// The flow runs all the same, in the window not on the screen, and the terminal says what the
// window waits for: the time limit, or a signal within its bound, ends the flow as it would on the
// screen, through the flow's own ending. When the window manager answers again, or is killed, the
// window shows and the scan ends with its archive.
void withTheWindowManagerStopped(Ending how, VirtualDisplay::WindowManager which, const std::vector<std::string>& environment) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    if (!VirtualDisplay::windowManagerAvailable(which)) GTEST_SKIP() << "no such window manager here (scripts/setup --tests installs it)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(display.startWindowManagerThatHangs(which));
    TemporaryFolder documents;
    std::vector<std::string> onTheDisplay = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name()};
    onTheDisplay.insert(onTheDisplay.end(), environment.begin(), environment.end());
    const std::string title = "OvrixKit sample";
    if (how == Ending::timeLimitWithTheWindowManagerStopped) {
        SampleProcess sample({"--scripted", "--scene", "good-capture", "--timeout", "20"}, documents.path(),
                             SampleProcess::Stage::window, onTheDisplay);
        EXPECT_EQ(sample.finish(), 1) << sample.printed();
        EXPECT_EQ(occurrences(sample.printed(), "The scan did not finish within the time limit of 20 s (it was "), 1u)
            << sample.printed();
        expectEndedPromptly(sample.printed());
        expectOnlyTheArchive(documents.names(), std::nullopt, false);
        return;
    }
    SampleProcess sample({"--scripted", "--scene", "good-capture"}, documents.path(), SampleProcess::Stage::windowOnTheRealClock,
                         onTheDisplay);
    ASSERT_TRUE(sample.waitFor("window: not on the screen after 3 s: the window manager on DISPLAY=" + display.name() +
                               " has not mapped it; it shows when it does",
                               30))
        << sample.printed();
    EXPECT_FALSE(VirtualDisplay::mappedOn(display.name(), title));
    if (how == Ending::windowManagerAnsweringAgain || how == Ending::windowManagerKilledWhileStopped) {
        if (how == Ending::windowManagerAnsweringAgain) {
            display.windowManagerAnswersAgain();
        } else {
            display.killWindowManager();
        }
        ASSERT_TRUE(sample.waitFor("window: on the screen after ", 30)) << sample.printed();
        EXPECT_TRUE(VirtualDisplay::mappedOn(display.name(), title));
        if (how == Ending::windowManagerKilledWhileStopped) {
            // Given at the look that found the window mapped, as the line was printed.
            const auto giveUp = std::chrono::steady_clock::now() + ovrix::testing::timeLimit(5);
            while (!VirtualDisplay::focusedOn(display.name(), title) && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_TRUE(VirtualDisplay::focusedOn(display.name(), title)) << "the focus is not on the window";
        }
        EXPECT_EQ(sample.finish(), 0) << sample.printed();
        expectOnlyTheArchive(documents.names(), archivePrinted(sample.printed()), true);
        return;
    }
    const int signal = how == Ending::interruptedWithTheWindowManagerStopped ? SIGINT : SIGTERM;
    const auto sent = std::chrono::steady_clock::now();
    sample.signal(signal);
    const int status = sample.finish();
    const auto took = std::chrono::steady_clock::now() - sent;
    const std::string& printed = sample.printed();
    EXPECT_EQ(status, 128 + signal) << printed;
    expectWithinTheSignalsBound(took, printed);
    // The flow's own ending, not the last resort of a program that does not answer.
    const std::string word = signal == SIGINT ? "Interrupted" : "Terminated";
    EXPECT_EQ(occurrences(printed, word + " before the scan finished (it "), 1u) << printed;
    EXPECT_EQ(occurrences(printed, "does not answer"), 0u) << printed;
    expectOnlyTheArchive(documents.names(), std::nullopt, false);
}

}  // namespace

TEST_P(Endings, EndCleanlyAndKeepWhatWasFinished) {
    const EndingCase& c = GetParam();
    PoolSize pool(c.poolThreads);
    switch (c.how) {
        case Ending::windowClosed: windowClosed(c.when); break;
        case Ending::interrupted: signalled(SIGINT, c.when); break;
        case Ending::terminated: signalled(SIGTERM, c.when); break;
        case Ending::hungUp: signalled(SIGHUP, c.when); break;
        case Ending::hangUpIgnored: hangUpIgnored(c.when); break;
        case Ending::outputClosed: outputClosed(c.when); break;
        case Ending::windowDestroyed:
        case Ending::connectionKilled:
        case Ending::serverEnded:
        case Ending::windowDestroyedUnderAWindowManager: windowTakenAway(c.how, c.when, c.environment); break;
        case Ending::windowManagerEnded: windowManagerEnded(c.when); break;
        case Ending::serverEndedUnderTheMouse: serverEndedUnderTheMouse(); break;
        case Ending::timeLimitInAWindow: timeLimit(true); break;
        case Ending::timeLimitHeadless: timeLimit(false); break;
        case Ending::closeRacingProcessing: closeRacingProcessing(); break;
        case Ending::killedThenStartedAgain: killedThenStartedAgain(); break;
        case Ending::interruptedWithTheDisplayStopped: signalledWithTheDisplayStopped({SIGINT}, c.when); break;
        case Ending::terminatedWithTheDisplayStopped: signalledWithTheDisplayStopped({SIGTERM}, c.when); break;
        case Ending::terminatedTwiceWithTheDisplayStopped: signalledWithTheDisplayStopped({SIGTERM, SIGINT}, c.when); break;
        case Ending::terminatedThenTheDisplayStopped: terminatedThenTheDisplayStopped(c.when); break;
        case Ending::timeLimitWithTheWindowManagerStopped:
        case Ending::interruptedWithTheWindowManagerStopped:
        case Ending::terminatedWithTheWindowManagerStopped:
        case Ending::windowManagerAnsweringAgain:
        case Ending::windowManagerKilledWhileStopped: withTheWindowManagerStopped(c.how, c.windowManager, c.environment); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Capture, Endings, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// SIGTERM as the program starts in its window, under a window manager that does not answer (stopped
// once it manages the screen): the moment the program holds its signals, before its window is made,
// or once the window is made, while it waits for the frame the window manager would give it. The
// sample built for this waits a minute for that frame, so a wait that does not give way to the
// signal overshoots its bound by far, however busy the machine. The flow's own ending comes at once,
// on the real clock and on the virtual one (whose clock, made as the scan starts, finds the main
// queue it serves empty); and with a window manager that answers as the signal comes, slow rather
// than hung.
enum class StartMoment { beforeTheWindow, whileTheFrameIsAwaited };

struct StartCase {
    const char* name;
    VirtualDisplay::WindowManager windowManager;
    StartMoment when;
    bool virtualClock = false;
    bool answersAsTheSignalComes = false;
};

using WM = VirtualDisplay::WindowManager;
const std::vector<StartCase> kStarts = {
    {"before_the_window_under_openbox", WM::openbox, StartMoment::beforeTheWindow},
    {"before_the_window_under_openbox_on_the_virtual_clock", WM::openbox, StartMoment::beforeTheWindow, true},
    {"awaiting_the_frame_from_openbox", WM::openbox, StartMoment::whileTheFrameIsAwaited},
    {"awaiting_the_frame_from_openbox_on_the_virtual_clock", WM::openbox, StartMoment::whileTheFrameIsAwaited, true},
    {"awaiting_the_frame_from_twm", WM::twm, StartMoment::whileTheFrameIsAwaited},
    {"awaiting_the_frame_from_fluxbox", WM::fluxbox, StartMoment::whileTheFrameIsAwaited},
    {"awaiting_the_frame_from_icewm", WM::icewm, StartMoment::whileTheFrameIsAwaited},
    {"awaiting_the_frame_from_openbox_answering_as_the_signal_comes", WM::openbox, StartMoment::whileTheFrameIsAwaited, false,
     true},
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class SignalAtTheStart : public ::testing::TestWithParam<StartCase> {};

}  // namespace

TEST_P(SignalAtTheStart, EndsTheProgramAtOnceThroughTheFlowsOwnEnding) {
    const StartCase& c = GetParam();
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    if (!VirtualDisplay::windowManagerAvailable(c.windowManager)) {
        GTEST_SKIP() << "no such window manager here (scripts/setup --tests installs it)";
    }
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(display.startWindowManagerThatHangs(c.windowManager));
    TemporaryFolder documents;
    SampleProcess sample({"--scripted", "--scene", "good-capture"}, documents.path(),
                         c.virtualClock ? SampleProcess::Stage::window : SampleProcess::Stage::windowOnTheRealClock,
                         {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name()}, false, std::nullopt,
                         OVRIX_PATIENT_SAMPLE_PROGRAM);
    if (c.when == StartMoment::beforeTheWindow) {
        ASSERT_TRUE(waitForSignals([&] { return holds(signalsIn(sample.pid(), "SigBlk"), SIGTERM); })) << sample.printed();
    } else {
        // Made, and not yet placed: nothing is printed before the flow shows.
        const auto giveUp = std::chrono::steady_clock::now() + ovrix::testing::timeLimit(60);
        while (!display.windowGeometry("OvrixKit sample")) {
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "no window made\n" << sample.printed();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    const auto sent = std::chrono::steady_clock::now();
    sample.signal(SIGTERM);
    if (c.answersAsTheSignalComes) display.windowManagerAnswersAgain();
    const int status = sample.finish();
    const auto took = std::chrono::steady_clock::now() - sent;
    const std::string& printed = sample.printed();
    EXPECT_EQ(status, 128 + SIGTERM) << printed;
    expectWithinTheSignalsBound(took, printed);
    // The flow's own ending, as the last word, not the last resort of a program that does not answer.
    const std::string outcome = "Terminated before the scan finished (it had not started): what it had recorded is removed.\n";
    EXPECT_EQ(occurrences(printed, outcome), 1u) << printed;
    EXPECT_TRUE(printed.ends_with(outcome)) << printed;
    EXPECT_EQ(occurrences(printed, "does not answer"), 0u) << printed;
    expectOnlyTheArchive(documents.names(), std::nullopt, false);
}

INSTANTIATE_TEST_SUITE_P(Capture, SignalAtTheStart, ::testing::ValuesIn(kStarts),
                         [](const auto& info) { return std::string(info.param.name); });
