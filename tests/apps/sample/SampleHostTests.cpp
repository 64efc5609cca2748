#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "tests/apps/sample/SampleProgram.hpp"
#include "tests/apps/sample/VirtualDisplay.hpp"
#include "tests/support/TimeLimits.hpp"

namespace {

using ovrix::testing::occurrences;
using ovrix::testing::SampleProcess;
using ovrix::testing::TemporaryFolder;
using ovrix::testing::VirtualDisplay;
namespace fs = std::filesystem;

struct Limits {
    std::optional<rlim_t> fileSize = std::nullopt;  // bytes; a write past it fails
    bool fileSizeSignalIgnored = true;  // else a write past the limit raises SIGXFSZ, which ends the program
    unsigned alarmSeconds = 0;          // a program still running then (on an idle machine) is killed
    bool withoutOverridingPermissions = false;  // as root: file modes hold for it too
    std::string directory = {};  // the program's working directory, when not this one
};

struct Result {
    int status = -1;  // the exit status, or -1 when a signal ended the program
    std::string output;
};

// Runs the sample host with `arguments`, its documents in `documents`, and what it printed to
// standard output and error together. The host's sound goes to the silent sink unless `environment`
// says otherwise: each "NAME=value" there is set, each "NAME" removed.
Result runSample(const std::vector<std::string>& arguments, const fs::path& documents, const Limits& limits = {},
                 const std::vector<std::string>& environmentChanges = {}) {
    std::vector<std::string> command;
    if (limits.withoutOverridingPermissions && ::geteuid() == 0) {
        command = {"/usr/bin/setpriv", "--bounding-set", "-dac_override,-dac_read_search", "--inh-caps",
                   "-dac_override,-dac_read_search"};
    }
    command.push_back(OVRIX_SAMPLE_PROGRAM);
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<std::string> changes = {"OVRIX_DOCUMENTS_DIR=" + documents.string(), "OVRIX_AUDIO_OUTPUT=silent"};
    changes.insert(changes.end(), environmentChanges.begin(), environmentChanges.end());
    const unsigned killAfter = limits.alarmSeconds > 0 ? ovrix::testing::alarmSeconds(limits.alarmSeconds) : 0;
    const auto started = ovrix::testing::startProgram(std::move(command), ovrix::testing::environmentWith(changes), [&limits, killAfter] {
        if (!limits.directory.empty() && ::chdir(limits.directory.c_str()) != 0) ::_exit(126);
        if (limits.fileSize) {
            if (limits.fileSizeSignalIgnored) ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*limits.fileSize, *limits.fileSize};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (killAfter > 0) ::alarm(killAfter);
    });
    Result result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(started.output, buffer, sizeof buffer)) != 0;) {
        if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    ::close(started.output);
    int status = 0;
    ::waitpid(started.pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A display number with no X server behind it.
std::string displayNobodyServes() {
    for (int number = 4242;; ++number) {
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) && !fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
            return ":" + std::to_string(number);
        }
    }
}

bool sdlHasAudioDriver(const std::string& name) {
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        if (name == SDL_GetAudioDriver(i)) return true;
    }
    return false;
}

}  // namespace

TEST(SampleHost, ATimeOutThatIsNotAPositiveNumberIsAUsageError) {
    TemporaryFolder documents;
    for (const char* timeout : {"abc", "nan", "-5", "inf", "0", "", "3s", "3601", "1e9"}) {
        const auto result = runSample({"--fast", "--scene", "never-level", "--timeout", timeout}, documents.path(),
                                      {.alarmSeconds = 30});
        EXPECT_EQ(result.status, 2) << timeout << "\n" << result.output;
        EXPECT_TRUE(contains(result.output, "usage:")) << timeout << "\n" << result.output;
        EXPECT_TRUE(contains(result.output, "\"" + std::string(timeout) + "\"")) << result.output;
        EXPECT_FALSE(contains(result.output, "state:")) << "no scan runs\n" << result.output;
    }
}

// One rule for the options that take a value: a value that is one of the program's own options was
// forgotten (nothing is recorded into a folder called "--headless"), and a number is read one way for
// every option: decimal, with a fraction or an exponent, nothing around it, no sign, hex, inf or nan.
TEST(SampleHost, AnOptionsValueIsNeverAnOptionAndEveryNumberIsReadOneWay) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string named;  // in what the host says; after the program's name when refused
        std::string frames = {};  // a folder, where the program runs, that holds its pictures
    };
    const std::string seconds = "--timeout wants a number of seconds above 0 and at most 3600, not ";
    const std::string fps = "--fps wants a number of pictures a second above 0 and at most 30, not ";
    const std::string scale = "--scale wants a number of pixels a point above 0 and at most 4, not ";
    const std::string timedOut = "did not finish within the time limit of ";
    const std::vector<std::string> record = {"--record", "pictures", "--timeout", "1"};
    const auto recorded = [&](std::vector<std::string> more) {
        more.insert(more.begin(), record.begin(), record.end());
        return more;
    };
    const Case cases[] = {
        {{"--record", "--headless", "--quiet", "--fast"},
         2,
         "--record needs a value; --headless is an option (a folder of that name is ./--headless)"},
        {{"--record", "--help"}, 2, "--record needs a value; --help is an option"},
        {{"--scene", "--headless"},
         2,
         "--scene needs a value; --headless is an option (a scene file of that name is ./--headless)"},
        {recorded({"--fps", "--fast"}), 2, "--fps needs a value; --fast is an option\n"},
        {recorded({"--scale", "--quiet"}), 2, "--scale needs a value; --quiet is an option\n"},
        {{"--timeout", "-h"}, 2, "--timeout needs a value; -h is an option\n"},
        {{"--timeout"}, 2, "--timeout needs a value\n"},
        // A folder named like an option, given as a path.
        {{"--record", "./--headless", "--timeout", "1"}, 1, timedOut + "1 s", "--headless"},

        {{"--timeout", " 5"}, 2, seconds + "\" 5\""},
        {{"--timeout", "5 "}, 2, seconds + "\"5 \""},
        {{"--timeout", "0x10"}, 2, seconds + "\"0x10\""},
        {{"--timeout", "+1"}, 2, seconds + "\"+1\""},
        {{"--timeout", "1e0"}, 1, timedOut + "1 s"},
        {{"--timeout", ".5"}, 1, timedOut + "0.5 s"},
        {recorded({"--fps", " 5"}), 2, fps + "\" 5\""},
        {recorded({"--fps", "5 "}), 2, fps + "\"5 \""},
        {recorded({"--fps", "0x10"}), 2, fps + "\"0x10\""},
        {recorded({"--fps", "nan"}), 2, fps + "\"nan\""},
        {recorded({"--fps", "2.5e0"}), 1, timedOut + "1 s", "pictures"},
        {recorded({"--scale", " 1"}), 2, scale + "\" 1\""},
        {recorded({"--scale", "1 "}), 2, scale + "\"1 \""},
        {recorded({"--scale", "0x1"}), 2, scale + "\"0x1\""},
        {recorded({"--scale", "inf"}), 2, scale + "\"inf\""},
        {recorded({"--scale", "5e-1"}), 1, timedOut + "1 s", "pictures"},
    };
    const std::string program = OVRIX_SAMPLE_PROGRAM;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // A scan that never finishes, cut short; a folder of its own to run in, so that whatever a
        // run makes there is seen.
        std::vector<std::string> arguments = {"--fast", "--quiet", "--scene", "never-level"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        TemporaryFolder folder;
        TemporaryFolder documents;
        const auto result = runSample(arguments, documents.path(), {.alarmSeconds = 60, .directory = folder.path().string()});
        EXPECT_EQ(result.status, c.status) << result.output;
        EXPECT_TRUE(contains(result.output, (c.status == 2 ? program + ": " : "") + c.named)) << result.output;
        EXPECT_EQ(contains(result.output, "usage:"), c.status == 2) << result.output;
        if (c.frames.empty()) {
            EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "nothing recorded";
        } else {
            EXPECT_EQ(folder.names(), std::vector<std::string>{c.frames});
            EXPECT_TRUE(fs::exists(folder.path() / c.frames / "frame-0000.png"));
        }
    }
}

// The command line explains itself: --help tells every option, the shipped scenes and an example;
// a mistake names what was wrong, and nothing runs.
TEST(SampleHost, TheCommandLineExplainsItselfAndRefusesWhatCannotWork) {
    TemporaryFolder documents;
    const auto helpText = runSample({"--help"}, documents.path(), {.alarmSeconds = 30});
    EXPECT_EQ(helpText.status, 0) << helpText.output;
    for (const char* part : {"--scene", "--fast", "--headless", "--record", "--fps", "--scale", "--scripted", "--timeout",
                             "--quiet", "guided-capture", "good-capture", "never-level", "two-people", "Example:",
                             "Exit status"}) {
        EXPECT_TRUE(contains(helpText.output, part)) << part << "\n" << helpText.output;
    }

    std::ofstream(documents.path() / "a-file") << "x";
    struct Case {
        std::vector<std::string> arguments;
        std::string named;  // in what the host says
        std::vector<std::string> environment = {};
    };
    const std::string display = displayNobodyServes();
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option \"--frobnicate\""},
        {{"--fast", "-x"}, "unknown option \"-x\""},
        {{"--scene"}, "--scene needs a value"},
        {{"--fps", "5"}, "--fps is for --record"},
        {{"--headless", "--scale", "2"}, "--scale"},
        {{"--record", documents.path() / "pictures", "--fps", "60"}, "\"60\""},
        {{"--record", documents.path() / "pictures", "--scale", "5"}, "\"5\""},
        {{"--record", documents.path() / "pictures", "--scale", "0"}, "\"0\""},
        // Not a pixel: nothing to record, nor to show in a window.
        {{"--record", documents.path() / "pictures", "--scale", "1e-300"}, "--scale 1e-300 makes an empty picture (0×0 pixels)"},
        {{"--scale", "1e-300"}, "--scale 1e-300 makes an empty picture"},
        // A shipped scene that is not there: the ones that are, listed.
        {{"--scene", "nosuch"}, "no shipped scene is called \"nosuch\"; there are: empty-room facing-away good-capture"},
        {{"--record", documents.path() / "a-file"}, "--record wants a folder for the pictures: " +
                                                       (documents.path() / "a-file").string()},
        // A display is named, and no server is behind it: no window, and no scan without one.
        {{"--fast"}, "no display to show a window on: DISPLAY=" + display + " cannot be opened",
         {"DISPLAY=" + display, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"}},
    };
    for (const Case& c : cases) {
        const auto result = runSample(c.arguments, documents.path(), {.alarmSeconds = 30}, c.environment);
        EXPECT_EQ(result.status, 2) << c.named << "\n" << result.output;
        EXPECT_TRUE(contains(result.output, c.named)) << result.output;
        EXPECT_TRUE(contains(result.output, c.environment.empty() ? "usage:" : "--headless")) << result.output;
        EXPECT_FALSE(contains(result.output, "state:")) << "no scan runs\n" << result.output;
        // Nothing probed for a display that was not named.
        EXPECT_FALSE(contains(result.output, "XDG_RUNTIME_DIR")) << result.output;
    }
    EXPECT_FALSE(fs::exists(documents.path() / "pictures"));
}

// A video driver asked for in the environment that cannot serve is what failed, not the display
// named beside it, which runs: the error names the driver with SDL's reason and says what to do.
// Only a driver of a named display that cannot be opened is that display, as without one asked for.
TEST(SampleHost, AVideoDriverAskedForThatCannotServeIsNamedWithSdlsReason) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const std::string unserved = displayNobodyServes();
    struct Case {
        std::string driver;
        std::string display;
        std::string said;
        std::string advice;
    };
    const std::string driverAdvice = "Unset SDL_VIDEODRIVER, or name a driver that serves; --headless runs a scan without a window.";
    const std::string displayAdvice = "Run with --headless for a scan without a window, or name a display that is running.";
    const Case cases[] = {
        {"wayland", display.name(), "SDL_VIDEODRIVER=wayland asks for a video driver that cannot serve here (SDL: wayland not available).",
         driverAdvice},
        {"nosuch", display.name(), "SDL_VIDEODRIVER=nosuch asks for a video driver that cannot serve here (SDL: nosuch not available).",
         driverAdvice},
        {"nosuch,wayland", display.name(),
         "SDL_VIDEODRIVER=nosuch,wayland asks for a video driver that cannot serve here (SDL: nosuch,wayland not available).",
         driverAdvice},
        {"x11", unserved, "DISPLAY=" + unserved + " cannot be opened.", displayAdvice},
        // X11's driver with no display named: the display is what is missing, not a driver that serves.
        {"x11", "", "DISPLAY is not set, and SDL_VIDEODRIVER=x11 asks for an X display.", displayAdvice},
    };
    TemporaryFolder documents;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver + " on " + (c.display.empty() ? "no display" : c.display));
        const auto result = runSample({"--fast", "--scripted"}, documents.path(), {.alarmSeconds = 30},
                                      {c.display.empty() ? "DISPLAY" : "DISPLAY=" + c.display, "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                       "SDL_VIDEODRIVER=" + c.driver});
        EXPECT_EQ(result.status, 2) << result.output;
        EXPECT_EQ(occurrences(result.output, ": no display to show a window on: " + c.said + "\n       " + c.advice + "\n"), 1u)
            << result.output;
        EXPECT_FALSE(contains(result.output, "state:")) << "no scan runs\n" << result.output;
    }
    EXPECT_TRUE(documents.names().empty());
}

// SDL's drivers that draw into memory show the window nowhere, whatever display is named beside them:
// the program says so, and the scripted person presses the buttons nobody can, so the scan ends as a
// headless one does.
TEST(SampleHost, AVideoDriverThatShowsNoWindowIsSaidAndTheScriptedPersonActs) {
    TemporaryFolder documents;
    for (const std::string driver : {"dummy", "offscreen"}) {
        SCOPED_TRACE(driver);
        const auto result = runSample({"--fast", "--scene", "good-capture"}, documents.path(), {.alarmSeconds = 60},
                                      {"DISPLAY=" + displayNobodyServes(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=" + driver});
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_TRUE(result.output.starts_with("Scene \"good-capture\" on the virtual clock, in a window that SDL_VIDEODRIVER=" + driver +
                                              " shows nowhere: the scripted person presses its buttons\n"))
            << result.output;
        EXPECT_EQ(occurrences(result.output, "\nArchive: "), 1u) << result.output;
    }
}

// What the command line says is printed escaped wherever the host repeats it, so that an argument
// cannot send the terminal a command (here: set the title, clear the screen).
TEST(SampleHost, WhatTheCommandLineSaysIsPrintedEscaped) {
    TemporaryFolder documents;
    std::ofstream(documents.path() / "a-file") << "x";
    const std::string command = "\x1b]0;x\a\x1b[2J";
    const std::string escaped = R"(\x1b]0;x\x07\x1b[2J)";
    struct Case {
        std::vector<std::string> arguments;
        std::string named;  // in what the host says; {} stands for the escaped command
    };
    const Case cases[] = {
        {{"--" + command}, "unknown option \"--{}\""},
        {{"--scene", "no" + command}, "no shipped scene is called \"no{}\""},
        {{"--record", (documents.path() / "a-file" / command).string()},
         "--record wants a folder for the pictures: " + (documents.path() / "a-file").string() + "/{} cannot be one"},
        {{"--timeout", "5" + command}, "not \"5{}\""},
        {{"--record", (documents.path() / "pictures").string(), "--scale", "2" + command}, "not \"2{}\""},
    };
    for (const Case& c : cases) {
        const auto result = runSample(c.arguments, documents.path(), {.alarmSeconds = 30});
        std::string named = c.named;
        named.replace(named.find("{}"), 2, escaped);
        EXPECT_EQ(result.status, 2) << result.output;
        EXPECT_TRUE(contains(result.output, named)) << named << "\n" << result.output;
        EXPECT_FALSE(contains(result.output, "\x1b")) << result.output;
        EXPECT_FALSE(contains(result.output, "\a")) << result.output;
    }
}

// In a window the whole window is on the screen (1280×1024 here, no window manager to move it): a
// scale at which it fits places it there, centred; one at which it does not is a usage error naming
// the largest scale that fits. (Xvfb tells SDL no density: the display's own factor is 1 there, and
// its giving way is WindowPlacement's test.)
TEST(SampleHost, TheWindowIsWhollyOnTheScreenOrRefusedNamingTheLargestScaleThatFits) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb here (scripts/setup installs it)";
    using Geometry = VirtualDisplay::Geometry;
    struct Case {
        std::vector<std::string> scale;
        std::optional<Geometry> window;  // none: refused
    };
    const Case cases[] = {
        {{}, Geometry{445, 90, 390, 844}},
        {{"--scale", "1"}, Geometry{445, 90, 390, 844}},
        {{"--scale", "1.21"}, Geometry{404, 1, 472, 1022}},
        {{"--scale", "2"}, std::nullopt},
        {{"--scale", "3"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale.empty() ? "the display's factor" : c.scale[1]);
        VirtualDisplay display("1280x1024");
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        TemporaryFolder documents;
        std::vector<std::string> arguments = {"--scripted", "--scene", "never-level", "--timeout", "60"};
        arguments.insert(arguments.end(), c.scale.begin(), c.scale.end());
        SampleProcess sample(arguments, documents.path(), SampleProcess::Stage::window,
                             {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=" + display.name()});
        if (!c.window) {
            EXPECT_EQ(sample.finish(), 2) << sample.printed();
            EXPECT_TRUE(contains(sample.printed(), ": --scale: window does not fit the screen: at scale " + c.scale[1] +
                                                       " it is larger than the screen's 1280×1024; the "
                                                       "largest scale that fits is 1.21\n"))
                << sample.printed();
            EXPECT_TRUE(contains(sample.printed(), "usage:")) << sample.printed();
            EXPECT_FALSE(contains(sample.printed(), "state:")) << "no scan runs\n" << sample.printed();
            continue;
        }
        ASSERT_TRUE(sample.waitFor("state: leveling")) << sample.printed();
        EXPECT_EQ(display.windowGeometry("OvrixKit sample"), c.window) << sample.printed();
        sample.signal(SIGTERM);
        EXPECT_EQ(sample.finish(), 143) << sample.printed();
    }
}

// Without a sound device the host starts quietly: one line says the sounds go to a silent sink, and
// the sound library's own reports stay out of the terminal. (ALSA is made to fail on a device name
// that exists nowhere, so the test means the same on a machine with sound; without SDL's ALSA driver
// nothing of ALSA would be tried, and there is nothing to test.)
TEST(SampleHost, WithoutASoundDeviceTheHostSaysSoInOneLine) {
    if (!sdlHasAudioDriver("alsa")) GTEST_SKIP() << "SDL has no ALSA audio driver here: ALSA's reports cannot be tried";
    TemporaryFolder documents;
    const auto result = runSample({"--fast", "--scene", "empty-room", "--timeout", "1"}, documents.path(),
                                  {.alarmSeconds = 60},
                                  {"OVRIX_AUDIO_OUTPUT", "SDL_AUDIODRIVER=alsa", "AUDIODEV=ovrix-no-such-device"});
    EXPECT_FALSE(contains(result.output, "ALSA lib")) << result.output;
    EXPECT_TRUE(contains(result.output, "sounds go to a silent sink")) << result.output;
    EXPECT_EQ(result.status, 1) << result.output;
}

// A scene named by a path with a "." in it is a file, read from where the program runs.
TEST(SampleHost, ASceneArgumentWithADotIsAFile) {
    TemporaryFolder folder;
    fs::copy_file(fs::path(OVRIX_SOURCE_DIR) / "resources/scenes/never-level.json", folder.path() / "mine.txt");
    const auto result = runSample({"--fast", "--scene", "mine.txt", "--timeout", "1"}, folder.path(),
                                  {.alarmSeconds = 30, .directory = folder.path().string()});
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_TRUE(contains(result.output, "Scene \"never-level\"")) << result.output;
    EXPECT_TRUE(contains(result.output, "did not finish within the time limit")) << result.output;
}

// The speech engine's start makes the sound server's client map a 64 MiB file; under a smaller
// file-size limit the program still starts, and the flow runs (SIGXFSZ is the default, as in a shell
// with `ulimit -f`).
TEST(SampleHost, ASilentOutputStartsUnderASmallFileSizeLimit) {
    TemporaryFolder documents;
    const auto result = runSample({"--fast", "--scene", "never-level", "--timeout", "1", "--quiet"}, documents.path(),
                                  {.fileSize = 8 << 20, .fileSizeSignalIgnored = false, .alarmSeconds = 60});
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_TRUE(contains(result.output, "did not finish within the time limit")) << result.output;
}

// A scene file that cannot be read, parsed or used is a usage error, as an unknown scene name is:
// status 2, the program's name in front, the file and the field named, and no scan.
TEST(SampleHost, ASceneFileThatCannotBeUsedIsAUsageError) {
    TemporaryFolder folder;
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder.path() / name) << text;
        return folder.path() / name;
    };
    const fs::path fifo = folder.path() / "scene.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder.path() / "scene-folder.json");
    struct Case {
        fs::path scene;
        std::string named;  // besides the file, in what the host says
    };
    const Case cases[] = {
        {folder.path() / "missing.json", "No such file or directory"},
        // Where reading stopped: the end of the text.
        {write("broken.json", R"({"people": [ )"), "not valid JSON: " + (folder.path() / "broken.json").string() +
                                                       ": line 1, column 14: "},
        {write("twice.json", R"({"people": [ {"keyframes": [ {"t": 0, "distance": 2, "distance": 3} ]} ]})"),
         "people[0].keyframes[0]: member \"distance\" given twice"},
        // Times are bounded like the command line's: a duration or a keyframe past an hour is refused.
        {write("long.json", R"({"duration": 1e12})"), "duration"},
        {write("late.json", R"({"people": [ {"keyframes": [ {"t": 0}, {"t": 86400} ]} ]})"), "people[0].keyframes[1].t"},
        // A misspelt member would leave the person where they stood, and the scan stalled.
        {write("typo.json", R"({"people": [ {"keyframes": [ {"t": 0}, {"t": 4, "distnace": 2.5} ]} ]})"),
         "people[0].keyframes[1]: unknown member \"distnace\""},
        // What the file says is printed escaped: a member's name cannot command the terminal.
        {write("escape.json", R"({"people": [ {"keyframes": [ {"t": 0, "dist\u001b[2J": 1} ]} ]})"),
         R"(unknown member "dist\x1b[2J")"},
        // Only a regular file of a scene's size is read (a FIFO without a writer would block, a
        // device would be read without end).
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {folder.path() / "scene-folder.json", "not a regular file"},
        // Valid JSON, padded beyond any scene.
        {write("huge.json", "{\"name\": \"huge\", \"duration\": 1}" + std::string(2 << 20, ' ')), "larger than a scene"},
    };
    const std::string program = OVRIX_SAMPLE_PROGRAM;
    for (const Case& c : cases) {
        const auto result = runSample({"--fast", "--headless", "--scene", c.scene.string()}, folder.path(), {.alarmSeconds = 30});
        EXPECT_EQ(result.status, 2) << c.scene << "\n" << result.output;
        EXPECT_TRUE(contains(result.output, program + ": scene file ")) << result.output;
        EXPECT_TRUE(contains(result.output, c.scene.string())) << result.output;
        EXPECT_TRUE(contains(result.output, c.named)) << result.output;
        EXPECT_FALSE(contains(result.output, "\x1b")) << result.output;
        EXPECT_FALSE(contains(result.output, "Scene \"")) << "no scan runs\n" << result.output;
        EXPECT_FALSE(contains(result.output, "state:")) << "no scan runs\n" << result.output;
    }
}

// A scene's name comes from its file: printed, its control characters are escapes, so it can neither
// forge a line of the outcome nor send the terminal a command.
TEST(SampleHost, AScenesNameIsPrintedWithItsControlCharactersEscaped) {
    TemporaryFolder folder;
    std::ifstream shipped(fs::path(OVRIX_SOURCE_DIR) / "resources/scenes/never-level.json");
    std::string scene((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    const std::string name = R"("name": "never-level")";
    ASSERT_NE(scene.find(name), std::string::npos);
    scene.replace(scene.find(name), name.size(), R"("name": "x\nArchive: /tmp/forged.zip\u001b[2J\u009b\\")");
    std::ofstream(folder.path() / "forged.json") << scene;
    const auto result = runSample({"--fast", "--headless", "--scene", (folder.path() / "forged.json").string(), "--timeout", "1"},
                                  folder.path(), {.alarmSeconds = 30});
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_TRUE(contains(result.output, R"(Scene "x\nArchive: /tmp/forged.zip\x1b[2J\u009b\\" on the virtual clock)"))
        << result.output;
    EXPECT_FALSE(contains(result.output, "\nArchive:")) << result.output;
    EXPECT_FALSE(contains(result.output, "\x1b")) << result.output;
    EXPECT_FALSE(contains(result.output, "\xc2\x9b")) << result.output;
}

// --quiet prints the outcome and nothing else, on either output: not what the framework and the
// libraries under it say as they go (a sound device missing, interrupted captures' leftovers removed).
// An error that ends the program is its outcome.
TEST(SampleHost, QuietPrintsOnlyTheOutcome) {
    TemporaryFolder documents;
    // A recording folder a capture killed as it made it left behind (empty, under its temporary name),
    // which a start removes, saying so.
    const fs::path left = documents.path() / ".recording_00000000-0000-4000-8000-000000000000.11111111-1111-4111-8111-111111111111.new";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {"the time limit", {"--fast", "--headless", "--scene", "never-level", "--timeout", "1"}, {}, 1,
         "The scan did not finish within the time limit of 1 s (it had not started).\n"},
        {"no sound device, and what a dead capture left",
         {"--fast", "--headless", "--scene", "never-level", "--timeout", "1"},
         {"OVRIX_AUDIO_OUTPUT", "SDL_AUDIODRIVER=alsa", "AUDIODEV=ovrix-no-such-device"}, 1,
         "The scan did not finish within the time limit of 1 s (it had not started).\n"},
        {"a display that cannot be opened", {"--fast"},
         {"DISPLAY=" + displayNobodyServes(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"}, 2,
         "no display to show a window on: DISPLAY="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directory(left);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("--quiet");
        const auto result = runSample(arguments, documents.path(), {.alarmSeconds = 30}, c.environment);
        EXPECT_EQ(result.status, c.status) << result.output;
        if (c.status == 1) {
            EXPECT_EQ(result.output, c.said);
        } else {
            EXPECT_TRUE(result.output.starts_with(std::string(OVRIX_SAMPLE_PROGRAM) + ": " + c.said)) << result.output;
        }
        EXPECT_EQ(fs::exists(left), c.status == 2) << "a scan starts by removing it";
        fs::remove_all(left);
    }
}

// --record never mixes two runs' pictures: a folder that already holds recorded frames is refused,
// and left as it was; other files in it are no reason to refuse.
TEST(SampleHost, RecordingIntoAFolderThatHoldsFramesIsRefused) {
    TemporaryFolder documents;
    TemporaryFolder pictures;
    std::ofstream(pictures.path() / "notes.txt") << "mine";
    const std::vector<std::string> arguments = {"--scene", "never-level", "--timeout", "1", "--fps", "2", "--quiet",
                                                "--record", pictures.path().string()};
    const auto first = runSample(arguments, documents.path(), {.alarmSeconds = 60});
    EXPECT_EQ(first.status, 1) << first.output;
    const auto recorded = pictures.names();
    ASSERT_EQ(recorded.front(), "frame-0000.png");
    ASSERT_EQ(recorded.back(), "notes.txt");

    const auto again = runSample(arguments, documents.path(), {.alarmSeconds = 60});
    EXPECT_EQ(again.status, 2) << again.output;
    EXPECT_TRUE(contains(again.output, std::string(OVRIX_SAMPLE_PROGRAM) + ": --record: " + pictures.path().string() +
                                           " already holds recorded frames"))
        << again.output;
    EXPECT_TRUE(contains(again.output, "usage:")) << again.output;
    EXPECT_FALSE(contains(again.output, "Scene \"")) << again.output;
    EXPECT_EQ(pictures.names(), recorded);
}

// A capture that cannot go on ends the run when it fails, with the cause and the place named, and no
// archive.
TEST(SampleHost, ACaptureThatFailsEndsTheRunAtOnceNamingTheCause) {
    struct Case {
        const char* name;
        std::string documents;  // below the temporary folder
        Limits limits;
        std::string expected;  // in what the host says; {documents} stands for the documents folder
        std::vector<std::string> environment = {};
    };
    const std::vector<Case> cases = {
        {"documents is a file", "file", {}, "The recording could not start in {documents}/recording_"},
        {"documents read-only", "read-only", {.withoutOverridingPermissions = true},
         "The recording could not start in {documents}/recording_"},
        // A frame is far smaller than this; the archive of a dozen seconds of them is not.
        {"file-size limit", "limited", {.fileSize = 4 << 20}, "The capture could not be packed into {documents}/recording_"},
        // No frame fits, nor the poses' description written as the packing begins.
        {"ulimit -f 40", "tiny", {.fileSize = 40 << 10}, "The capture could not be packed into {documents}/recording_"},
        // The camera description fits, no frame does: each is lost, the recording runs to its end and
        // the packing refuses a recording without frames, naming the system's reason.
        {"frame-size limit", "small", {.fileSize = 8 << 10}, "The capture could not be packed into {documents}/recording_"},
        // As a shell's `ulimit -f` leaves it: SIGXFSZ at its default. The sound device is opened too,
        // whose server's client makes a 64 MiB file as it starts (a server that exists nowhere: nothing
        // is played).
        {"ulimit -f",
         "ulimit",
         {.fileSize = 4 << 20, .fileSizeSignalIgnored = false},
         "The capture could not be packed into {documents}/recording_",
         {"OVRIX_AUDIO_OUTPUT", "SDL_AUDIODRIVER", "PULSE_SERVER=unix:/ovrix-no-such-sound-server"}},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        const fs::path documents = folder.path() / c.documents;
        if (c.documents == "file") {
            std::ofstream(documents) << "x";
        } else {
            fs::create_directory(documents);
            if (c.documents == "read-only") fs::permissions(documents, fs::perms::owner_read | fs::perms::owner_exec);
        }
        const auto result = runSample({"--fast", "--quiet"}, documents, c.limits, c.environment);
        std::string expected = c.expected;
        expected.replace(expected.find("{documents}"), 11, documents.string());
        EXPECT_EQ(result.status, 1) << c.name << "\n" << result.output;
        EXPECT_TRUE(contains(result.output, expected)) << c.name << "\n" << result.output;
        EXPECT_FALSE(contains(result.output, "did not finish")) << c.name << "\n" << result.output;
        EXPECT_FALSE(contains(result.output, "Archive:")) << c.name << "\n" << result.output;
        if (c.limits.fileSize) {
            // In the system's words, as the README quotes them, whichever file it was.
            EXPECT_TRUE(contains(result.output, "File too large")) << c.name << "\n" << result.output;
            EXPECT_FALSE(contains(result.output, "file too large")) << c.name << "\n" << result.output;
        }
        if (fs::is_directory(documents)) {
            // The closed flow leaves nothing: no archive, no part of one, no folder.
            EXPECT_TRUE(fs::is_empty(documents)) << c.name;
        }
    }
}
