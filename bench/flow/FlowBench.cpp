// A whole scan through the framework's flow, as the sample host runs it with --fast: the shipped good
// scene on the virtual clock, the scripted person pressing what the flow asks for, and the window
// drawn offscreen at 3 (or 1) pixels per point whenever it asks for a frame. Set beside bench/capture's
// fullCapture (the same capture without screens) it shows what the screens add.
//
// It also traces the frames the window draws on the camera pages: the median and 95th percentile of
// each frame's wall time and of the main thread's CPU time, and what the slowest twentieth (by wall
// time) did beyond compositing: a kept picture made, a picture of content in motion made, a
// backdrop blur, a text laid out, an SVG rendered, content seen through a projection (resampled), a
// page turn under way, or other threads running
// while it was drawn (the process used CPU beside the main thread's); and the pages of memory the
// frames faulted in (fresh memory: each page a trip to the kernel). With OVRIX_FRAME_TRACE=FILE
// every frame of the last run is written there, one line each. And how long the simulated person's
// glance at what such a frame shows takes (the texts on screen, read a few times a second).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/graphics/DrawingCounts.hpp"
#include "platform/graphics/LargeAllocations.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "platform/ui/PageViewController.hpp"
#include "platform/ui/TextsOnScreen.hpp"
#include "testing/scan/FlowRun.hpp"
#include "testing/scan/Stage.hpp"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// The flow's benchmarks (this program's and CameraPagesBench's) run it as the sample host does,
// which keeps screen-sized memory freed in a frame for the next.
const bool kFreedMemoryKept = (LargeAllocations::keepFreedForReuse(), true);

double milliseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long pageFaultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// One frame drawn on a camera page, and what it did.
struct Frame {
    std::string page;
    double at = 0;        // virtual seconds
    double wallMs = 0;
    double cpuMs = 0;     // the main thread's
    double othersMs = 0;  // the process's other threads' CPU meanwhile
    long pageFaults = 0;  // the main thread's
    DrawingCounts did;
    bool pageTurn = false;
};

// An offscreen window like the sample's, which traces each frame it draws while a camera page shows.
class TimedStage final : public ovrix::scan::Stage {
public:
    TimedStage(double scale, ManualClock& clock)
        : clock_(clock), window_(ovrix::scan::makeOffscreenPhoneWindow()),
          canvas_(Canvas::ofSize(WindowHostOptions{}.size, scale)) {}
    Window& window() override { return *window_; }
    bool serve() override {
        RunLoop::main().drain();
        window_->update();
        if (!window_->needsDisplay() && !window_->isAnimating()) return true;
        const DrawingCounts before = DrawingCounts::ofThisThread();
        const auto began = std::chrono::steady_clock::now();
        const double cpu = milliseconds(CLOCK_THREAD_CPUTIME_ID), process = milliseconds(CLOCK_PROCESS_CPUTIME_ID);
        const long faults = pageFaultsOfThisThread();
        draw();
        const long faulted = pageFaultsOfThisThread() - faults;
        const double cpuMs = milliseconds(CLOCK_THREAD_CPUTIME_ID) - cpu;
        const double processMs = milliseconds(CLOCK_PROCESS_CPUTIME_ID) - process;
        if (!onCameraPage) return true;
        const DrawingCounts& after = DrawingCounts::ofThisThread();
        Frame f;
        f.page = page;
        f.at = clock_.elapsed();
        f.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        f.cpuMs = cpuMs;
        f.othersMs = std::max(0.0, processMs - cpuMs);
        f.pageFaults = faulted;
        f.did = {after.keptPicturesMade - before.keptPicturesMade, after.backdropBlurs - before.backdropBlurs,
                 after.textLayouts - before.textLayouts, after.svgRenderings - before.svgRenderings,
                 after.projections - before.projections, after.picturesMadeInMotion - before.picturesMadeInMotion};
        f.pageTurn = f.at - pageSince <= PageViewController::turnDuration;
        frames.push_back(f);
        const auto glanced = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(textsOnScreen(*window_));
        glanceUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - glanced).count());
        return true;
    }
    void runUntil(const std::function<bool()>&) override {}  // only ever run on the virtual clock
    Bitmap frame() override {
        draw();
        return canvas_.makeBitmap();
    }
    double refreshInterval() const override { return 0; }
    void showPage(const std::string& name) {
        page = name;
        pageSince = clock_.elapsed();
        onCameraPage = name == "leveling" || name == "positioning" || name == "posing" || name == "recording";
    }

    std::vector<Frame> frames;
    std::vector<double> glanceUs;

private:
    void draw() {
        window_->clearNeedsDisplay();
        window_->render(canvas_);
    }
    ManualClock& clock_;
    std::shared_ptr<Window> window_;
    Canvas canvas_;
    std::string page = "idle";
    double pageSince = 0;
    bool onCameraPage = false;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

void writeTrace(const std::vector<Frame>& frames, const char* path) {
    FILE* out = std::fopen(path, "w");
    if (!out) return;
    std::fprintf(out, "page,at,wallMs,cpuMs,othersMs,keptPicturesMade,backdropBlurs,textLayouts,svgRenderings,projections,pageTurn,"
                      "picturesMadeInMotion,pageFaults\n");
    for (const Frame& f : frames) {
        std::fprintf(out, "%s,%.3f,%.3f,%.3f,%.3f,%llu,%llu,%llu,%llu,%llu,%d,%llu,%ld\n", f.page.c_str(), f.at, f.wallMs, f.cpuMs, f.othersMs,
                     static_cast<unsigned long long>(f.did.keptPicturesMade), static_cast<unsigned long long>(f.did.backdropBlurs),
                     static_cast<unsigned long long>(f.did.textLayouts), static_cast<unsigned long long>(f.did.svgRenderings),
                     static_cast<unsigned long long>(f.did.projections), f.pageTurn ? 1 : 0,
                     static_cast<unsigned long long>(f.did.picturesMadeInMotion), f.pageFaults);
    }
    std::fclose(out);
}

void wholeFlow(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "ovrix-bench-XXXXXX").string();
    const fs::path documents = ::mkdtemp(pattern.data());
    ::setenv("OVRIX_DOCUMENTS_DIR", documents.c_str(), 1);
    double virtualSeconds = 0;
    std::vector<Frame> frames;
    std::vector<double> glanceUs;
    for (auto _ : state) {
        ManualClock clock;
        sim::SimulatedWorld phone(sim::SimulatedWorld::shippedScene("good-capture"));
        TimedStage stage(static_cast<double>(state.range(0)), clock);
        auto report = [&stage](const std::string& line) {
            if (line.rfind("state: ", 0) == 0) stage.showPage(line.substr(7));
        };
        auto run = std::make_shared<ovrix::scan::FlowRun>(stage, &clock, ovrix::scan::FlowRunOptions{}, report);
        const auto outcome = run->run();
        if (!outcome.archive || !outcome.dismissed) state.SkipWithError("the flow did not finish");
        virtualSeconds = outcome.seconds;
        frames = stage.frames;
        glanceUs = stage.glanceUs;
    }
    std::vector<double> wall, cpu;
    double pageFaults = 0;
    for (const Frame& f : frames) {
        wall.push_back(f.wallMs);
        cpu.push_back(f.cpuMs);
        pageFaults += static_cast<double>(f.pageFaults);
    }
    state.counters["virtualSeconds"] = virtualSeconds;
    state.counters["cameraPageFrames"] = static_cast<double>(frames.size());
    state.counters["cameraFrameMedianMs"] = percentile(wall, 0.5);
    state.counters["cameraFrameP95Ms"] = percentile(wall, 0.95);
    state.counters["cameraFrameCpuMedianMs"] = percentile(cpu, 0.5);
    state.counters["cameraFrameCpuP95Ms"] = percentile(cpu, 0.95);
    state.counters["cameraFramePageFaults"] = pageFaults;
    state.counters["glanceMedianUs"] = percentile(glanceUs, 0.5);
    state.counters["glanceP95Us"] = percentile(glanceUs, 0.95);
    // The slowest twentieth, by what each did (a frame may count under several).
    const double slow = percentile(wall, 0.95);
    double count = 0, kept = 0, moving = 0, blur = 0, text = 0, svg = 0, projection = 0, turn = 0, others = 0;
    for (const Frame& f : frames) {
        if (f.wallMs < slow) continue;
        ++count;
        kept += f.did.keptPicturesMade > 0;
        moving += f.did.picturesMadeInMotion > 0;
        blur += f.did.backdropBlurs > 0;
        text += f.did.textLayouts > 0;
        svg += f.did.svgRenderings > 0;
        projection += f.did.projections > 0;
        turn += f.pageTurn;
        others += f.othersMs > 0.25 * f.wallMs;
    }
    state.counters["slowFrames"] = count;
    state.counters["slowWithKeptPictureMade"] = kept;
    state.counters["slowWithPictureMadeInMotion"] = moving;
    state.counters["slowWithBlur"] = blur;
    state.counters["slowWithTextLaidOut"] = text;
    state.counters["slowWithSvgRendered"] = svg;
    state.counters["slowWithProjection"] = projection;
    state.counters["slowInPageTurn"] = turn;
    state.counters["slowWhileOtherThreadsRan"] = others;
    if (const char* path = std::getenv("OVRIX_FRAME_TRACE")) writeTrace(frames, path);
    ::unsetenv("OVRIX_DOCUMENTS_DIR");
    fs::remove_all(documents);
}
BENCHMARK(wholeFlow)->Arg(3)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
