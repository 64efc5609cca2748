// A whole scan through the framework's flow, as the sample host runs it with --fast: the shipped good
// scene on the virtual clock, the scripted person pressing what the flow asks for, and the window
// drawn offscreen at 3 (or 1) pixels per point whenever it asks for a frame. Set beside bench/capture's
// fullCapture (the same capture without screens) it shows what the screens add. It also reports the
// median and slowest time the window took to draw a frame on the camera pages, and how long the
// simulated person's glance at what such a frame shows takes (the texts on screen, read a few times
// a second).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "apps/sample/FlowRun.hpp"
#include "apps/sample/Stage.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/sim/SimulatedDevice.hpp"
#include "platform/ui/TextsOnScreen.hpp"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// An offscreen window like the sample's, which times each frame it draws while a camera page shows.
class TimedStage final : public ovrix::sample::Stage {
public:
    explicit TimedStage(double scale)
        : window_(std::make_shared<Window>(Rect{{}, WindowHostOptions{}.size})),
          canvas_(Canvas::ofSize(WindowHostOptions{}.size, scale)) {
        window_->safeAreaInsets = WindowHostOptions{}.safeArea;
        window_->backgroundColor = Color::white();
        window_->makeKeyAndVisible();
    }
    Window& window() override { return *window_; }
    bool serve() override {
        RunLoop::main().drain();
        if (window_->needsDisplay() || window_->isAnimating()) {
            const auto began = std::chrono::steady_clock::now();
            draw();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
            if (onCameraPage) {
                cameraFrameMs.push_back(ms);
                const auto glanced = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(textsOnScreen(*window_));
                glanceUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - glanced).count());
            }
        }
        return true;
    }
    void runUntil(const std::function<bool()>&) override {}  // only ever run on the virtual clock
    Bitmap frame() override {
        draw();
        return canvas_.makeBitmap();
    }

    bool onCameraPage = false;
    std::vector<double> cameraFrameMs;
    std::vector<double> glanceUs;

private:
    void draw() {
        window_->clearNeedsDisplay();
        window_->render(canvas_);
    }
    std::shared_ptr<Window> window_;
    Canvas canvas_;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

void wholeFlow(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "ovrix-bench-XXXXXX").string();
    const fs::path documents = ::mkdtemp(pattern.data());
    ::setenv("OVRIX_DOCUMENTS_DIR", documents.c_str(), 1);
    double virtualSeconds = 0;
    std::vector<double> frameMs;
    std::vector<double> glanceUs;
    for (auto _ : state) {
        ManualClock clock;
        sim::SimulatedDevice phone(sim::SimulatedDevice::shippedScene("good-capture"));
        TimedStage stage(static_cast<double>(state.range(0)));
        auto report = [&stage](const std::string& line) {
            if (line.rfind("state: ", 0) != 0) return;
            const std::string page = line.substr(7);
            stage.onCameraPage = page == "leveling" || page == "positioning" || page == "posing" || page == "recording";
        };
        auto run = std::make_shared<ovrix::sample::FlowRun>(stage, &clock, ovrix::sample::FlowRunOptions{}, report);
        const auto outcome = run->run();
        if (!outcome.archive || !outcome.dismissed) state.SkipWithError("the flow did not finish");
        virtualSeconds = outcome.seconds;
        frameMs = stage.cameraFrameMs;
        glanceUs = stage.glanceUs;
    }
    state.counters["virtualSeconds"] = virtualSeconds;
    state.counters["cameraPageFrames"] = static_cast<double>(frameMs.size());
    state.counters["cameraFrameMedianMs"] = percentile(frameMs, 0.5);
    state.counters["cameraFrameP95Ms"] = percentile(frameMs, 0.95);
    state.counters["glanceMedianUs"] = percentile(glanceUs, 0.5);
    state.counters["glanceP95Us"] = percentile(glanceUs, 0.95);
    ::unsetenv("OVRIX_DOCUMENTS_DIR");
    fs::remove_all(documents);
}
BENCHMARK(wholeFlow)->Arg(3)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
