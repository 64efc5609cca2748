// The sample host: plays a scene on the simulated phone through a capture session, headless, and
// prints the archive's path at the end.
//
//   ovrix-sample [--scene NAME|FILE.json] [--fast] [--timeout SECONDS] [--quiet]
//
// NAME is a shipped scene (good-capture, too-close, facing-away, empty-room, never-level,
// two-people). --fast runs on a virtual clock as fast as the machine allows.

#include <chrono>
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
#include "platform/sim/SimulatedDevice.hpp"

namespace {

struct Options {
    std::string scene = "good-capture";
    bool fast = false;
    bool quiet = false;
    std::optional<double> timeout;
};

int usage(const char* program) {
    std::cerr << "usage: " << program << " [--scene NAME|FILE.json] [--fast] [--timeout SECONDS] [--quiet]\n";
    return 2;
}

platform::sim::Scene loadScene(const std::string& name) {
    if (name.size() > 5 && name.ends_with(".json")) return platform::sim::Scene::load(name);
    return platform::sim::SimulatedDevice::shippedScene(name);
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

    // Closing the flow, as the root view does.
    try {
        session->cancel().get();
    } catch (const std::exception& error) {
        std::cout << "Error stopping the scanner: " << error.what() << "\n";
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
            options.timeout = std::atof(argv[++i]);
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
