// The sample host: presents the framework's flow on the simulated phone and prints the path of the
// archive its delegate receives. In a window when there is a display (the mouse is the person's
// finger), headless otherwise; a scripted person presses what the flow asks for wherever no one else
// can. `ovrix-sample --help` tells the options, what Ctrl-C does and the exit status.

#include <signal.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "apps/sample/QuietOutputs.hpp"
#include "apps/sample/SignalWatch.hpp"
#include "apps/sample/WindowManagerWaits.hpp"
#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/PrintableText.hpp"
#include "platform/foundation/ProcessInfo.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/graphics/LargeAllocations.hpp"
#include "platform/sim/SceneFileError.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "platform/ui/SdlVideoOpening.hpp"
#include "testing/scan/FlowRun.hpp"
#include "testing/scan/Stage.hpp"

namespace {

struct Options {
    std::string scene = "guided-capture";
    bool fast = false;
    bool headless = false;
    bool scripted = false;
    bool quiet = false;
    std::optional<std::filesystem::path> record;
    double fps = 10;
    std::optional<double> scale;  // pixels a point; default 1 recorded, the display's in a window
    std::optional<double> timeout;
};

// Nothing runs longer than an hour; pictures come at most once a camera frame, at most 4 pixels a point.
constexpr double kMaximumTimeout = 3600;
constexpr double kMaximumFps = 30;
constexpr double kMaximumScale = 4;

constexpr const char* kSynopsis =
    "[--scene NAME|FILE] [--fast] [--headless] [--record DIR [--fps F]] [--scale S]\n"
    "         [--scripted] [--timeout SECONDS] [--quiet] [--help]";

// Text from outside (the command line, a file, the environment) as it is printed: it can neither
// forge a line nor send the terminal a command.
std::string shown(std::string_view text) { return platform::printableText(text); }

int usage(const std::string& program) {
    std::cerr << "usage: " << program << " " << kSynopsis << "\n       (" << program << " --help tells more)\n";
    return 2;
}

// The shipped scenes, by name. A folder that could not be opened for want of descriptors throws
// (running out): it would make every name an unknown one.
std::vector<std::string> shippedSceneNames() {
    std::vector<std::string> names;
    std::vector<std::string> files;
    try {
        files = platform::FileManager::defaultManager().contentsOfDirectory(platform::Bundle::framework().bundlePath() + "/scenes");
    } catch (const platform::Error& error) {
        if (platform::isExhaustion(error)) throw;
        return names;
    }
    const std::string_view suffix = ".json";
    for (const auto& file : files) {
        if (file.size() > suffix.size() && file.ends_with(suffix)) names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

int help(const std::string& program) {
    std::cout << "usage: " << program << " " << kSynopsis << R"(

Runs one body scan in the framework's flow on the simulated phone and prints the path of the
archive it made. In a window when there is a display: you are the person at the phone, and the
mouse is your finger (Continue, "Level my phone", the close and sound buttons); the simulated
person in front of the camera follows what the phone says and shows. Headless otherwise, where a scripted
person presses what a person would. The terminal shows the states, the verdicts, what the phone
says and the countdown.

  --scene NAME|FILE  what the simulated phone plays: a shipped scene (below) or a scene file (a
                     path with a "/" or a "." in it: ./mine, scenes/mine.json). Default:
                     guided-capture.
  --fast             a virtual clock, as fast as the machine allows.
  --headless         no window, even when there is a display.
  --record DIR       headless, on a virtual clock: a PNG of the screen into DIR every 1/F seconds
                     (frame-0000.png, ...). A DIR that already holds such frames is refused, so
                     that two runs' pictures never mix: name a new or an empty folder.
  --fps F            pictures a second with --record (default 10, at most 30).
  --scale S          pixels a point of what is drawn (at most 4; default 1 with --record, the
                     display's in a window); not headless without --record, where nothing is
                     drawn to be seen, nor so small that the picture is empty. A window is
                     wholly on the screen with its window manager's frame: a scale at which it
                     does not fit so is refused, naming the largest that fits; the display's own
                     factor gives way to that one.
  --scripted         the scripted person presses the buttons in the window too.
  --timeout SECONDS  when the host closes the flow (at most 3600). Default: the scene's duration
                     + 60 when the scripted person acts; none in a window, where you decide.
  --quiet            only the outcome, on either output: not the scene's line, the progress,
                     nor what the framework and its libraries say as they go.
  --help             this text.

Shipped scenes:)";
    for (const auto& name : shippedSceneNames()) std::cout << " " << shown(name);
    std::cout << R"(
  guided-capture and good-capture end with an archive; the others end with a message, as a scan
  that can never succeed does.

Example: a whole scan, recorded as pictures, without a window:
  )" << program << R"( --scene good-capture --record /tmp/scan --fps 5

Ctrl-C (SIGINT), SIGTERM, SIGHUP (the terminal closed), the window's close and the time limit
close the flow as its close button does: what was recorded is removed (a recording already being
packed is finished and its archive kept), and the program ends at once. A signal ends it within two
seconds whatever it is doing: when it cannot take the signal in time (a display that stopped
answering), the signal ends it as it ends any process, what was recorded left for the next start to
remove; a second signal does so at once. Once the program has said how the scan ended, that line
is the last: it is written before any signal ends the program, and no signal changes the status it
gave, or adds a line. An output that is closed (piped into head, say) ends nothing: the scan goes on
and ends as it would.

Exit status: 0 with an archive, 1 when the scan did not finish, 2 for a usage error (a scene file
that cannot be read or used, a --record folder that holds frames, a display that cannot be opened,
a video driver SDL_VIDEODRIVER asks for that cannot serve, a window SDL gives no surface to draw
into as it is made and a window that does not fit the screen included), 130 after Ctrl-C, 143
after SIGTERM, 129 after SIGHUP.
)";
    return 0;
}

// A number of --timeout, --fps or --scale: plain decimal with an optional fraction and exponent
// ("2", "0.5", ".5", "1e-3"), nothing around it, above 0 and at most `maximum`. No sign, hex, inf
// or nan, nor the blanks strtod would skip: one reading for every option, whatever the locale.
std::optional<double> parsePositive(std::string_view text, double maximum) {
    std::size_t at = 0;
    const auto digits = [&text, &at] {
        const std::size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at - from;
    };
    std::size_t mantissa = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa += digits();
    }
    if (mantissa == 0) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (digits() == 0) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || !(value > 0) ||
        value > maximum) {
        return std::nullopt;
    }
    return value;
}

// What the program takes on its command line. A value that is one of these was forgotten, not
// given: `--record --headless` must not record into a folder called "--headless".
constexpr std::string_view kFlags[] = {"--fast", "--headless", "--scripted", "--quiet", "--help", "-h"};
constexpr std::string_view kOptionsWithAValue[] = {"--scene", "--record", "--fps", "--scale", "--timeout"};

bool takesValue(std::string_view argument) {
    return std::find(std::begin(kOptionsWithAValue), std::end(kOptionsWithAValue), argument) != std::end(kOptionsWithAValue);
}
bool isOption(std::string_view argument) {
    return takesValue(argument) || std::find(std::begin(kFlags), std::end(kFlags), argument) != std::end(kFlags);
}

// A scene argument with a "/" or a "." in it is a file; anything else names a shipped scene.
bool isSceneFile(const std::string& argument) { return argument.find_first_of("/.") != std::string::npos; }

platform::sim::Scene loadScene(const std::string& argument) {
    if (isSceneFile(argument)) return platform::sim::Scene::load(argument);
    return platform::sim::SimulatedWorld::shippedScene(argument);
}

// Whether `folder` holds pictures a recording wrote, which a second run's would mix with. Kept a
// function of its own: the running-out tests fail allocations within it by name.
[[gnu::noinline]] bool holdsRecordedFrames(const std::filesystem::path& folder) {
    const auto names = platform::FileManager::defaultManager().contentsOfDirectory(folder.string());
    return std::any_of(names.begin(), names.end(), [](const std::string& name) { return ovrix::scan::isRecordedFrame(name); });
}

std::string describe(const ovrix::CaptureFailure& failure) {
    const std::string place = failure.url ? failure.url->path() : std::string("(no documents folder)");
    if (failure.step == ovrix::CaptureSessionState::processing) {
        return "The capture could not be packed into " + place + ": " + failure.reason + ".";
    }
    return "The recording could not start in " + place + ": " + failure.reason + ".";
}

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        if (auto value = platform::ProcessInfo::environmentValue(name); value && !value->empty()) return true;
    }
    return false;
}

// The window when there is a display and one was not declined, else a window off screen. A display
// that is named but cannot be opened throws (WindowHostError): it is the person's to mend, or to
// decline with --headless, for a scripted scan without a window is not what they asked for. A signal
// that came before or while the window is made cuts short its waits for the window manager, so that
// the flow, made next, takes it at once.
std::unique_ptr<ovrix::scan::Stage> makeStage(const Options& options, const ovrix::sample::SignalWatch& signals) {
    if (!options.headless && !options.record && hasDisplay()) {
        return std::make_unique<ovrix::scan::WindowStage>(
            options.scale.value_or(0), [&signals] { return signals.received().has_value(); }, ovrix::sample::windowManagerWaits());
    }
    return std::make_unique<ovrix::scan::OffscreenStage>(options.record ? options.scale.value_or(1) : 1);
}

// Where the capture stood when the host closed the flow.
std::string whereItStood(std::optional<ovrix::CaptureSessionState> state) {
    if (!state || *state == ovrix::CaptureSessionState::idle) return "it had not started";
    return "it was " + std::string(ovrix::rawValue(*state));
}

std::string seconds(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// 128 + n after signal n, else 0 with an archive and 1 without.
int statusOf(const ovrix::scan::FlowOutcome& outcome, std::optional<int> signal) {
    return signal ? 128 + *signal : outcome.archive ? 0 : 1;
}

// Says how the scan ended, in one line (two when the capture had not let go of what it recorded).
void report(const ovrix::scan::FlowOutcome& outcome, std::optional<double> limit) {
    using ovrix::CameraPermissionStatus;
    using ovrix::scan::HostEnding;
    // The flow's own close ends in idle: the state it was closed in is the one before.
    std::string lastState = "idle";
    for (auto state = outcome.states.rbegin(); state != outcome.states.rend(); ++state) {
        if (*state != ovrix::CaptureSessionState::idle) {
            lastState = ovrix::rawValue(*state);
            break;
        }
    }
    if (outcome.archive) {
        std::cout << "Capture finished in " << std::fixed << std::setprecision(1) << outcome.seconds << " s.\n";
        std::cout << "Archive: " << shown(outcome.archive->path()) << "\n";
        return;
    }
    if (outcome.failure) {
        std::cout << shown(describe(*outcome.failure)) << "\n";
    } else if (!ovrix::CaptureSession::isSupported()) {
        std::cout << "This device has no front depth camera: a scan cannot run here.\n";
    } else if (outcome.permission == CameraPermissionStatus::denied ||
               outcome.permission == CameraPermissionStatus::restricted) {
        std::cout << "The camera may not be used: a scan cannot run here.\n";
    } else if (outcome.ending == HostEnding::timeLimit && limit) {
        std::cout << "The scan did not finish within the time limit of " << seconds(*limit) << " s ("
                  << whereItStood(outcome.stateAtEnding) << ").\n";
    } else if (outcome.cause) {
        std::cout << "The scan could not go on (" << whereItStood(outcome.stateAtEnding)
                  << "): " << shown(*outcome.cause) << ".\n";
    } else if (outcome.ending == HostEnding::windowClosed) {
        std::cout << "The window was closed before the scan finished (" << whereItStood(outcome.stateAtEnding) << ").\n";
    } else if (outcome.ending == HostEnding::interrupted || outcome.ending == HostEnding::terminated ||
               outcome.ending == HostEnding::hungUp) {
        const char* word = outcome.ending == HostEnding::interrupted ? "Interrupted"
                           : outcome.ending == HostEnding::terminated ? "Terminated"
                                                                      : "Hung up";
        std::cout << word << " before the scan finished (" << whereItStood(outcome.stateAtEnding) << "): what it had recorded is removed"
                  << (outcome.captureReleased ? "" : " once the capture lets go of it") << ".\n";
    } else {
        std::cout << "The flow was closed before the scan finished (last state: " << lastState << ").\n";
    }
    if (!outcome.captureReleased) {
        std::cout << "The capture had not let go of what it recorded " << ovrix::scan::FlowRun::kLettingGoLimit
                  << " s after the flow's close: it is removed when it does, else by the next start.\n";
    }
}

// The program's outputs given back for what it says in the end, the last resort's line included.
void speakUp(ovrix::sample::QuietOutputs* quiet, ovrix::sample::SignalWatch& signals) {
    if (!quiet) return;
    quiet->speakUp();
    signals.sayOn(2);
}

int run(const Options& options, const platform::sim::Scene& scene, ovrix::sample::SignalWatch& signals,
        ovrix::sample::QuietOutputs* quiet) {
    // The virtual clock must exist before the simulated phone, whose scene time starts on it.
    std::optional<platform::ManualClock> clock;
    if (options.fast || options.record) clock.emplace();
    platform::sim::SimulatedWorld phone(scene);
    auto stage = makeStage(options, signals);

    const auto* window = dynamic_cast<ovrix::scan::WindowStage*>(stage.get());
    const bool headless = window == nullptr;
    // SDL's drivers that draw into memory show the window nowhere: nobody can press its buttons, and
    // the scripted person does, as headless.
    const bool unseen = window != nullptr && !window->isOnADisplay();
    if (!options.quiet) {
        std::cout << "Scene \"" << shown(scene.name) << "\" on the " << (clock ? "virtual" : "real") << " clock, ";
        if (unseen) {
            std::cout << "in a window that SDL_VIDEODRIVER="
                      << shown(platform::ProcessInfo::environmentValue("SDL_VIDEODRIVER").value_or(""))
                      << " shows nowhere: the scripted person presses its buttons\n";
        } else {
            std::cout << (headless ? "headless" : "in a window") << "\n";
        }
    }
    const auto began = std::chrono::steady_clock::now();
    auto print = [&](const std::string& line) {
        const double time = clock ? clock->elapsed()
                                  : std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (!options.quiet) std::cout << std::fixed << std::setprecision(2) << std::setw(7) << time << "s  " << shown(line) << "\n";
    };
    const bool scripted = headless || unseen || options.scripted;
    ovrix::scan::FlowRunOptions flow{
        .scriptedPerson = scripted,
        // A person at the window takes the time they need.
        .timeout = options.timeout ? options.timeout : scripted ? std::optional(scene.duration + 60) : std::nullopt,
        .recordTo = options.record,
        .fps = options.fps,
    };
    auto flowRun = std::make_shared<ovrix::scan::FlowRun>(*stage, clock ? &*clock : nullptr, flow, print);
    signals.onSignal([weak = std::weak_ptr(flowRun)](int signal) {
        if (auto run = weak.lock()) {
            using ovrix::scan::HostEnding;
            run->end(signal == SIGINT ? HostEnding::interrupted : signal == SIGHUP ? HostEnding::hungUp : HostEnding::terminated);
        }
    });
    const auto outcome = flowRun->run();
    signals.onSignal(nullptr);
    const int status = statusOf(outcome, signals.received());
    // The status is settled before the outcome is said, once the capture has let go of what it
    // recorded: what follows is teardown (the run, the window, the simulated phone), which a stopped
    // display can hold up, and no signal then changes the status or adds a line. A capture that has
    // not let go may still leave its recording, which the last resort then says.
    if (outcome.captureReleased) {
        signals.settle(status);
    } else {
        signals.lastResortOnly();
    }
    speakUp(quiet, signals);
    report(outcome, flow.timeout);
    signals.outcomeSaid();
    return status;
}

// The program, less the last resort of main().
int sample(int argc, char** argv) {
    // A closed output (a pipe into head, a terminal gone) makes a write fail, and nothing more: what
    // is printed is only progress, and the scan goes on and ends as it would.
    ::signal(SIGPIPE, SIG_IGN);
    // A file that would grow past the file-size limit (`ulimit -f`) fails to be written, with that
    // reason ("File too large"), and the capture ends as any write that fails, rather than the program.
    ::signal(SIGXFSZ, SIG_IGN);
    // Screen-sized memory freed in a frame stays for the next (docs/graphics.md): a setting of the
    // whole process's allocator, which the framework leaves to its host.
    platform::LargeAllocations::keepFreedForReuse();
    // Before any other thread: Ctrl-C, SIGTERM and SIGHUP close the flow instead of ending the program
    // at once.
    ovrix::sample::SignalWatch signals;
    // The progress is read as it comes, through a pipe too.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    const std::string program = shown(argv[0]);
    Options options;
    bool fpsGiven = false;
    bool scaleGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") return help(program);
        if (takesValue(argument) && (i + 1 >= argc || isOption(argv[i + 1]))) {
            std::cerr << program << ": " << argument << " needs a value";
            if (i + 1 < argc) {
                const std::string next = argv[i + 1];
                std::cerr << "; " << next << " is an option";
                if (argument == "--scene") std::cerr << " (a scene file of that name is ./" << next << ")";
                if (argument == "--record") std::cerr << " (a folder of that name is ./" << next << ")";
            }
            std::cerr << "\n";
            return usage(program);
        }
        auto number = [&](const char* what, double maximum) {
            const auto value = parsePositive(argv[++i], maximum);
            if (!value) std::cerr << program << ": " << argument << " wants " << what << ", not \"" << shown(argv[i]) << "\"\n";
            return value;
        };
        if (argument == "--scene") {
            options.scene = argv[++i];
        } else if (argument == "--fast") {
            options.fast = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--scripted") {
            options.scripted = true;
        } else if (argument == "--quiet") {
            options.quiet = true;
        } else if (argument == "--record") {
            options.record = argv[++i];
        } else if (argument == "--timeout") {
            options.timeout = number("a number of seconds above 0 and at most 3600", kMaximumTimeout);
            if (!options.timeout) return usage(program);
        } else if (argument == "--fps") {
            const auto fps = number("a number of pictures a second above 0 and at most 30", kMaximumFps);
            if (!fps) return usage(program);
            options.fps = *fps;
            fpsGiven = true;
        } else if (argument == "--scale") {
            const auto scale = number("a number of pixels a point above 0 and at most 4", kMaximumScale);
            if (!scale) return usage(program);
            // Too small to make a pixel: an empty picture, which neither a window nor a PNG can be.
            if (const auto [width, height] = platform::Canvas::pixelSizeOf(ovrix::scan::phoneScreenSize(), *scale);
                width == 0 || height == 0) {
                std::cerr << program << ": --scale " << shown(argv[i]) << " makes an empty picture (" << width << "×"
                          << height << " pixels)\n";
                return usage(program);
            }
            options.scale = *scale;
            scaleGiven = true;
        } else {
            std::cerr << program << ": unknown option \"" << shown(argument) << "\"\n";
            return usage(program);
        }
    }
    if (fpsGiven && !options.record) {
        std::cerr << program << ": --fps is for --record (the pictures it writes)\n";
        return usage(program);
    }
    if (scaleGiven && !options.record && (options.headless || !hasDisplay())) {
        std::cerr << program << ": --scale sizes what is drawn; headless without --record nothing is\n";
        return usage(program);
    }
    if (!isSceneFile(options.scene)) {
        const auto names = shippedSceneNames();
        if (std::find(names.begin(), names.end(), options.scene) == names.end()) {
            std::cerr << program << ": no shipped scene is called \"" << shown(options.scene) << "\"; there are:";
            for (const auto& name : names) std::cerr << " " << shown(name);
            std::cerr << "\n       (a scene file is named by a path with a \"/\" or a \".\" in it)\n";
            return usage(program);
        }
    }
    // Read before any folder is made or window opened: a scene file that cannot be used is the
    // person's to mend, as a misspelt scene name is.
    std::optional<platform::sim::Scene> scene;
    try {
        scene = loadScene(options.scene);
    } catch (const platform::sim::SceneFileError& error) {
        std::cerr << program << ": " << shown(error.what()) << "\n";
        return 2;
    }
    if (options.record) {
        std::error_code error;
        std::filesystem::create_directories(*options.record, error);
        if (!error && !std::filesystem::is_directory(*options.record, error)) {
            error = std::make_error_code(std::errc::not_a_directory);
        }
        std::string cannot = error ? error.message() : std::string();
        bool holdsFrames = false;
        if (cannot.empty()) {
            try {
                holdsFrames = holdsRecordedFrames(*options.record);
            } catch (const platform::Error& unreadable) {
                // Running out is not the folder's fault, nor a usage error.
                if (platform::isExhaustion(unreadable)) throw;
                cannot = platform::systemReason(unreadable);
            }
        }
        if (!cannot.empty()) {
            std::cerr << program << ": --record wants a folder for the pictures: " << shown(options.record->string())
                      << " cannot be one (" << cannot << ")\n";
            return usage(program);
        }
        if (holdsFrames) {
            // Never removed: they may be all that is left of a run someone wanted.
            std::cerr << program << ": --record: " << shown(options.record->string())
                      << " already holds recorded frames (frame-NNNN.png), which this run's would mix with;"
                         " name a new or an empty folder\n";
            return usage(program);
        }
    }
    // --quiet: what the framework and its libraries print meanwhile is not the outcome.
    std::optional<ovrix::sample::QuietOutputs> quiet;
    try {
        if (options.quiet) {
            quiet.emplace();
            signals.sayOn(quiet->standardError());
        }
        return run(options, *scene, signals, quiet ? &*quiet : nullptr);
    } catch (const platform::TypedError<platform::WindowHostError>& noWindow) {
        // No window was made: nothing was recorded, and this is the last word.
        signals.settle(2);
        speakUp(quiet ? &*quiet : nullptr, signals);
        if (noWindow.code() == platform::WindowHostError::doesNotFit) {
            std::cerr << program << ": " << (options.scale ? "--scale: " : "") << shown(noWindow.what()) << "\n";
            const int status = usage(program);
            signals.outcomeSaid();
            return status;
        }
        // What to do instead: the environment mended, or --headless.
        std::cerr << program << ": " << shown(noWindow.what()) << ".\n       "
                  << (platform::SdlVideoOpening::saysTheDriverAskedForCannotServe(noWindow)
                          ? "Unset SDL_VIDEODRIVER, or name a driver that serves; --headless runs a scan without a window.\n"
                          : "Run with --headless for a scan without a window, or name a display that is running.\n");
        signals.outcomeSaid();
        return 2;
    } catch (const std::exception& error) {
        // Before the flow (it ends what struck while it was served): nothing was recorded.
        const int status = signals.received() ? 128 + *signals.received() : 1;
        signals.settle(status);
        speakUp(quiet ? &*quiet : nullptr, signals);
        std::cerr << "ovrix-sample: " << shown(platform::reasonOf(error)) << "\n";
        signals.outcomeSaid();
        return status;
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return sample(argc, argv);
    } catch (const std::exception& error) {
        // Out of memory, threads or file descriptors before a flow was made (the signals' watch, the
        // options, the shipped scenes): nothing was written yet.
        std::cerr << "ovrix-sample: " << shown(platform::reasonOf(error)) << "\n";
        return 1;
    }
}
