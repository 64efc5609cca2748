// The sample host: plays a scene on the simulated phone through a capture session, headless, and
// prints the archive's path at the end.
//
//   ovrix-sample [--scene NAME|FILE] [--fast] [--timeout SECONDS] [--quiet]
//
// NAME is a shipped scene (good-capture, too-close, facing-away, empty-room, never-level,
// two-people); anything with a "/" in it or ending in ".json" is a scene file. --fast runs on a
// virtual clock as fast as the machine allows. SECONDS is a positive number.
//
// Exit status: 0 with an archive; 1 when the scan did not finish (the time-out passed, the capture
// failed, or the scene could not be loaded); 2 for a usage error.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "apps/sample/ScanDriver.hpp"
#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/sim/SimulatedDevice.hpp"

namespace {

struct Options {
    std::string scene = "good-capture";
    bool fast = false;
    bool quiet = false;
    std::optional<double> timeout;
};

int usage(const char* program) {
    std::cerr << "usage: " << program << " [--scene NAME|FILE] [--fast] [--timeout SECONDS] [--quiet]\n";
    return 2;
}

// A positive, finite number of seconds, and nothing after it.
std::optional<double> parseSeconds(const char* text) {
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

int run(const Options& options) {
    // The virtual clock must exist before the simulated phone, whose scene time starts on it.
    std::optional<platform::ManualClock> clock;
    if (options.fast) clock.emplace();
    const platform::sim::Scene scene = loadScene(options.scene);
    platform::sim::SimulatedDevice phone(scene);
    const double timeout = options.timeout.value_or(scene.duration + 30);

    std::cout << "Scene \"" << scene.name << "\" on the " << (options.fast ? "virtual" : "real") << " clock\n";
    if (!ovrix::CaptureSession::isSupported()) {
        std::cout << "This device has no front depth camera: a scan cannot run here.\n";
        return 1;
    }
    auto session = ovrix::CaptureSession::make(ovrix::CaptureSessionConfiguration());
    const auto began = std::chrono::steady_clock::now();
    auto print = [&](const std::string& line) {
        const double time = clock ? clock->elapsed()
                                  : std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (!options.quiet) std::cout << std::fixed << std::setprecision(2) << std::setw(7) << time << "s  " << line << "\n";
    };
    ovrix::sample::ScanDriver driver(session, print);
    const auto outcome = clock ? driver.runOnVirtualClock(*clock, timeout) : driver.runOnRealClock(timeout);

    // Closing the flow, as the root view does (also after a failure, as its error card's Close does).
    try {
        session->cancel().get();
    } catch (const std::exception& error) {
        std::cout << "Error stopping the scanner: " << error.what() << "\n";
    }
    // What the cancel queued (the return to idle) is reported too.
    if (clock) {
        clock->runUntilIdle();
    } else {
        platform::RunLoop::main().drain();
    }
    if (outcome.failure) {
        std::cout << describe(*outcome.failure) << "\n";
        return 1;
    }
    if (!outcome.finished || !outcome.archive) {
        std::cout << "The scan did not finish within " << timeout << " s (last state: "
                  << (outcome.states.empty() ? "idle" : std::string(ovrix::rawValue(outcome.states.back())))
                  << "). The scene never let the person be scanned.\n";
        return 1;
    }
    std::cout << "Capture finished in " << std::fixed << std::setprecision(1) << outcome.seconds << " s.\n";
    std::cout << "Archive: " << outcome.archive->path() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--scene" && i + 1 < argc) {
            options.scene = argv[++i];
        } else if (argument == "--fast") {
            options.fast = true;
        } else if (argument == "--quiet") {
            options.quiet = true;
        } else if (argument == "--timeout" && i + 1 < argc) {
            options.timeout = parseSeconds(argv[++i]);
            if (!options.timeout) {
                std::cerr << argv[0] << ": --timeout wants a positive number of seconds, not \"" << argv[i] << "\"\n";
                return usage(argv[0]);
            }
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
