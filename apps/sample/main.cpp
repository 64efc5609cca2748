// The sample host: presents the framework's flow on the simulated phone and prints the path of the
// archive its delegate receives. In a window when there is a display (the mouse is the person's
// finger), headless otherwise; a scripted person presses what the flow asks for wherever no one else
// can.
//
//   ovrix-sample [--scene NAME|FILE] [--fast] [--headless] [--record DIR [--fps F] [--scale S]]
//                [--scripted] [--timeout SECONDS] [--quiet]
//
// NAME is a shipped scene (guided-capture, good-capture, too-close, facing-away, empty-room,
// never-level, two-people); anything with a "/" in it or ending in ".json" is a scene file. --fast
// runs on a virtual clock as fast as the machine allows. --record writes a picture of the whole flow
// every 1 ÷ F seconds of virtual time (default 10 a second, at S pixels a point, default 1) to DIR,
// headless. --scripted lets the scripted person act in the window too. SECONDS (a positive number) is
// when the host closes the flow; without it, the scene's length + 60 when the scripted person acts,
// and no limit in a window where a person does. The window's close, the time limit, Ctrl-C (SIGINT)
// and SIGTERM close the flow as its close button does: a recording being packed is finished and
// reported, anything else the capture wrote is removed, and the program ends.
//
// Exit status: 0 with an archive; 1 when the scan did not finish (the time-out passed, the capture
// failed, the flow or the window was closed, or the scene could not be loaded); 2 for a usage error;
// 130 after SIGINT, 143 after SIGTERM.

#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "apps/sample/FlowRun.hpp"
#include "apps/sample/SignalWatch.hpp"
#include "apps/sample/Stage.hpp"
#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/foundation/ProcessInfo.hpp"
#include "platform/sim/SimulatedDevice.hpp"

namespace {

struct Options {
    std::string scene = "guided-capture";
    bool fast = false;
    bool headless = false;
    bool scripted = false;
    bool quiet = false;
    std::optional<std::filesystem::path> record;
    double fps = 10;
    double scale = 1;
    std::optional<double> timeout;
};

int usage(const char* program) {
    std::cerr << "usage: " << program
              << " [--scene NAME|FILE] [--fast] [--headless] [--record DIR [--fps F] [--scale S]] [--scripted]"
                 " [--timeout SECONDS] [--quiet]\n";
    return 2;
}

// A positive, finite number, and nothing after it.
std::optional<double> parsePositive(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || !(value > 0)) return std::nullopt;
    return value;
}

platform::sim::Scene loadScene(const std::string& name) {
    if (name.find('/') != std::string::npos || name.ends_with(".json")) return platform::sim::Scene::load(name);
    return platform::sim::SimulatedDevice::shippedScene(name);
}

std::string describe(const ovrix::CaptureFailure& failure) {
    const std::string place = failure.url ? failure.url->path() : std::string("(no documents folder)");
    if (failure.step == ovrix::CaptureSessionState::processing) {
        return "The capture could not be packed into " + place + ": " + failure.reason + ".";
    }
    if (failure.recordingBegan) return "The recording could not be written to " + place + ": " + failure.reason + ".";
    return "The recording could not start in " + place + ": " + failure.reason + ".";
}

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        if (auto value = platform::ProcessInfo::environmentValue(name); value && !value->empty()) return true;
    }
    return false;
}

// The window when there is a display and one was not declined, else a window off screen.
std::unique_ptr<ovrix::sample::Stage> makeStage(const Options& options) {
    if (!options.headless && !options.record && hasDisplay()) {
        try {
            return std::make_unique<ovrix::sample::WindowStage>();
        } catch (const std::exception& error) {
            std::cout << "No window (" << error.what() << "): running headless.\n";
        }
    }
    return std::make_unique<ovrix::sample::OffscreenStage>(options.record ? options.scale : 1);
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

int report(const ovrix::sample::FlowOutcome& outcome, std::optional<double> limit, std::optional<int> signal) {
    using ovrix::CameraPermissionStatus;
    using ovrix::sample::HostEnding;
    // The flow's own close ends in idle: the state it was closed in is the one before.
    std::string lastState = "idle";
    for (auto state = outcome.states.rbegin(); state != outcome.states.rend(); ++state) {
        if (*state != ovrix::CaptureSessionState::idle) {
            lastState = ovrix::rawValue(*state);
            break;
        }
    }
    const int status = signal ? 128 + *signal : outcome.archive ? 0 : 1;
    if (outcome.archive) {
        std::cout << "Capture finished in " << std::fixed << std::setprecision(1) << outcome.seconds << " s.\n";
        std::cout << "Archive: " << outcome.archive->path() << "\n";
        return status;
    }
    if (outcome.failure) {
        std::cout << describe(*outcome.failure) << "\n";
    } else if (!ovrix::CaptureSession::isSupported()) {
        std::cout << "This device has no front depth camera: a scan cannot run here.\n";
    } else if (outcome.permission == CameraPermissionStatus::denied ||
               outcome.permission == CameraPermissionStatus::restricted) {
        std::cout << "The camera may not be used: a scan cannot run here.\n";
    } else if (outcome.ending == HostEnding::timeLimit && limit) {
        std::cout << "The scan did not finish within the time limit of " << seconds(*limit) << " s ("
                  << whereItStood(outcome.stateAtEnding) << ").\n";
    } else if (outcome.ending == HostEnding::windowClosed) {
        std::cout << "The window was closed before the scan finished (" << whereItStood(outcome.stateAtEnding) << ").\n";
    } else if (outcome.ending == HostEnding::interrupted || outcome.ending == HostEnding::terminated) {
        std::cout << (outcome.ending == HostEnding::interrupted ? "Interrupted" : "Terminated")
                  << " before the scan finished (" << whereItStood(outcome.stateAtEnding)
                  << "): what it had recorded is removed.\n";
    } else {
        std::cout << "The flow was closed before the scan finished (last state: " << lastState << ").\n";
    }
    return status;
}

int run(const Options& options, ovrix::sample::SignalWatch& signals) {
    // The virtual clock must exist before the simulated phone, whose scene time starts on it.
    std::optional<platform::ManualClock> clock;
    if (options.fast || options.record) clock.emplace();
    const platform::sim::Scene scene = loadScene(options.scene);
    platform::sim::SimulatedDevice phone(scene);
    auto stage = makeStage(options);

    const bool headless = dynamic_cast<ovrix::sample::OffscreenStage*>(stage.get()) != nullptr;
    std::cout << "Scene \"" << scene.name << "\" on the " << (clock ? "virtual" : "real") << " clock, "
              << (headless ? "headless" : "in a window") << "\n";
    const auto began = std::chrono::steady_clock::now();
    auto print = [&](const std::string& line) {
        const double time = clock ? clock->elapsed()
                                  : std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (!options.quiet) std::cout << std::fixed << std::setprecision(2) << std::setw(7) << time << "s  " << line << "\n";
    };
    const bool scripted = headless || options.scripted;
    ovrix::sample::FlowRunOptions flow{
        .scriptedPerson = scripted,
        // A person at the window takes the time they need.
        .timeout = options.timeout ? options.timeout : scripted ? std::optional(scene.duration + 60) : std::nullopt,
        .recordTo = options.record,
        .fps = options.fps,
    };
    auto flowRun = std::make_shared<ovrix::sample::FlowRun>(*stage, clock ? &*clock : nullptr, flow, print);
    signals.onSignal([weak = std::weak_ptr(flowRun)](int signal) {
        if (auto run = weak.lock()) {
            run->end(signal == SIGINT ? ovrix::sample::HostEnding::interrupted : ovrix::sample::HostEnding::terminated);
        }
    });
    const auto outcome = flowRun->run();
    signals.onSignal(nullptr);
    return report(outcome, flow.timeout, signals.received());
}

}  // namespace

int main(int argc, char** argv) {
    // Before any other thread: Ctrl-C and SIGTERM close the flow instead of ending the program at once.
    ovrix::sample::SignalWatch signals;
    // The progress is read as it comes, through a pipe too.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        auto positive = [&](std::optional<double>& into, const char* what) {
            into = parsePositive(argv[++i]);
            if (!into) std::cerr << argv[0] << ": " << argument << " wants " << what << ", not \"" << argv[i] << "\"\n";
            return into.has_value();
        };
        std::optional<double> number;
        if (argument == "--scene" && hasValue) {
            options.scene = argv[++i];
        } else if (argument == "--fast") {
            options.fast = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--scripted") {
            options.scripted = true;
        } else if (argument == "--quiet") {
            options.quiet = true;
        } else if (argument == "--record" && hasValue) {
            options.record = argv[++i];
        } else if (argument == "--timeout" && hasValue) {
            if (!positive(options.timeout, "a positive number of seconds")) return usage(argv[0]);
        } else if (argument == "--fps" && hasValue) {
            if (!positive(number, "a positive number of frames a second")) return usage(argv[0]);
            options.fps = *number;
        } else if (argument == "--scale" && hasValue) {
            if (!positive(number, "a positive number of pixels a point")) return usage(argv[0]);
            options.scale = *number;
        } else {
            return usage(argv[0]);
        }
    }
    try {
        return run(options, signals);
    } catch (const std::exception& error) {
        std::cerr << "ovrix-sample: " << error.what() << "\n";
        return signals.received() ? 128 + *signals.received() : 1;
    }
}
