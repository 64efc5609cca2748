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
// headless; in a window, S is its pixels a point (default: the display's). --scripted lets the
// scripted person act in the window too. SECONDS (a positive number, default the scene's length +
// 60) is when the scripted person gives up and closes the flow.
//
// Exit status: 0 with an archive; 1 when the scan did not finish (the time-out passed, the capture
// failed, the flow or the window was closed, or the scene could not be loaded); 2 for a usage error.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "apps/sample/FlowRun.hpp"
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
    double scale = 0;  // 0: not given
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
            return std::make_unique<ovrix::sample::WindowStage>(options.scale);
        } catch (const std::exception& error) {
            std::cout << "No window (" << error.what() << "): running headless.\n";
        }
    }
    return std::make_unique<ovrix::sample::OffscreenStage>(options.record && options.scale > 0 ? options.scale : 1);
}

int report(const ovrix::sample::FlowOutcome& outcome) {
    using ovrix::CameraPermissionStatus;
    const std::string lastState =
        outcome.states.empty() ? "idle" : std::string(ovrix::rawValue(outcome.states.back()));
    if (outcome.archive) {
        std::cout << "Capture finished in " << std::fixed << std::setprecision(1) << outcome.seconds << " s.\n";
        std::cout << "Archive: " << outcome.archive->path() << "\n";
        return 0;
    }
    if (outcome.failure) {
        std::cout << describe(*outcome.failure) << "\n";
    } else if (!ovrix::CaptureSession::isSupported()) {
        std::cout << "This device has no front depth camera: a scan cannot run here.\n";
    } else if (outcome.permission == CameraPermissionStatus::denied ||
               outcome.permission == CameraPermissionStatus::restricted) {
        std::cout << "The camera may not be used: a scan cannot run here.\n";
    } else if (outcome.gaveUp || (!outcome.dismissed && !outcome.windowClosed)) {
        std::cout << "The scan did not finish within " << outcome.seconds << " s (last state: " << lastState
                  << "). The scene never let the person be scanned.\n";
    } else if (outcome.windowClosed) {
        std::cout << "The window was closed before the scan finished (last state: " << lastState << ").\n";
    } else {
        std::cout << "The flow was closed before the scan finished (last state: " << lastState << ").\n";
    }
    return 1;
}

int run(const Options& options) {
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
    ovrix::sample::FlowRunOptions flow{
        .scriptedPerson = headless || options.scripted,
        .timeout = options.timeout.value_or(scene.duration + 60),
        .recordTo = options.record,
        .fps = options.fps,
    };
    auto flowRun = std::make_shared<ovrix::sample::FlowRun>(*stage, clock ? &*clock : nullptr, flow, print);
    return report(flowRun->run());
}

}  // namespace

int main(int argc, char** argv) {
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
        return run(options);
    } catch (const std::exception& error) {
        std::cerr << "ovrix-sample: " << error.what() << "\n";
        return 1;
    }
}
