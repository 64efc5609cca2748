// The flow's camera pages one at a time, as the window shows them at 390 × 844 points, scale 3: the
// sample's flow on the shipped good scene runs on the virtual clock up to a moment on a page (with
// its card up, or after it), then the clock stands still and the window is drawn frame after frame,
// each frame with a camera picture and pose overlay of its own (the last two the camera gave, in
// turn) or with the same ones published again. In motion, the clock runs on a sixtieth of a second
// a frame besides: what moves on the page (a card coming in, its illustration turning) moves. On the way to the moment the window is drawn at one
// pixel a point (the scripted person needs what it shows, not its pixels). With the same pictures a
// frame is drawn only when the window is asked for one: animations running at the moment would ask
// for every frame, as the clock stands still they never end.
//
// Each case draws a few frames first (pictures the renderer keeps are made then), then 60 measured
// ones; besides Google Benchmark's mean it reports the median and 95th percentile of the main
// thread's CPU time a frame. Under `valgrind --tool=callgrind --instr-atstart=no` only the measured
// frames are counted. With OVRIX_BENCH_FRAMES=DIR the last frame is drawn once more and written to
// DIR/<case>.png, and drawn the plain way (every drawing made at once, Canvas::setHoldsCovers(false))
// to DIR/<case>-plain.png: the two to compare.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "testing/scan/FlowRun.hpp"
#include "testing/scan/Stage.hpp"
#include "ui/CaptureFlow/OvrixSessionViewController.hpp"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace {

namespace fs = std::filesystem;
using namespace platform;
using ovrix::CaptureSessionState;

constexpr double kScale = 3;
constexpr int kWarmUpFrames = 5;
constexpr int kMeasuredFrames = 60;

// Moments of the good scene's flow (virtual seconds) that show each page.
struct Moment {
    const char* name;
    double at;
    CaptureSessionState page;
};
constexpr Moment kMoments[] = {
    {"leveling, its card", 2.5, CaptureSessionState::leveling},
    {"leveling", 5.0, CaptureSessionState::leveling},
    {"positioning, its card", 8.0, CaptureSessionState::positioning},
    {"positioning", 11.0, CaptureSessionState::positioning},
    {"posing, its card", 14.0, CaptureSessionState::posing},
    {"posing", 18.0, CaptureSessionState::posing},
    {"recording, its card", 21.0, CaptureSessionState::recording},
    {"recording", 28.0, CaptureSessionState::recording},
};

enum class Pictures { fresh, same, freshInMotion };

double threadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// An offscreen window like the sample's that, once the flow reaches the moment, draws the
// benchmark's frames and then ends the run (as a person closing the window).
class PageStage final : public ovrix::scan::Stage {
public:
    PageStage(ManualClock& clock, const Moment& moment, Pictures pictures, benchmark::State& state)
        : clock_(clock), moment_(moment), pictures_(pictures), state_(state),
          window_(ovrix::scan::makeOffscreenPhoneWindow()),
          onTheWay_(Canvas::ofSize(WindowHostOptions{}.size, 1)),
          canvas_(Canvas::ofSize(WindowHostOptions{}.size, kScale)) {}
    Window& window() override { return *window_; }
    bool serve() override {
        RunLoop::main().drain();
        auto session = capture();
        if (!session || clock_.elapsed() < moment_.at) {
            drawIfNeeded(onTheWay_);
            if (session) before_ = {session->rawFrame.get(), session->previewFrame.get()};
            return true;
        }
        measure(*session);
        return false;
    }
    void runUntil(const std::function<bool()>&) override {}
    Bitmap frame() override { return canvas_.makeBitmap(); }
    double refreshInterval() const override { return 0; }
    bool reached = false;

private:
    using Frame = std::pair<std::optional<Bitmap>, std::optional<Bitmap>>;
    std::shared_ptr<ovrix::CaptureSession> capture() const {
        auto controller = std::dynamic_pointer_cast<ovrix::OvrixSessionViewController>(window_->rootViewController());
        return controller ? controller->captureSession() : nullptr;
    }
    void drawIfNeeded(Canvas& canvas, bool animationsDraw = true) {
        window_->update();
        if (!window_->needsDisplay() && !(animationsDraw && window_->isAnimating())) return;
        window_->clearNeedsDisplay();
        window_->render(canvas);
    }
    void measure(ovrix::CaptureSession& session) {
        reached = true;
        if (session.state.get() != moment_.page) {
            state_.SkipWithError("the flow is not on the page at the moment");
            return;
        }
        const Frame frames[2] = {{session.rawFrame.get(), session.previewFrame.get()}, before_};
        int k = 0;
        auto frame = [&] {
            const bool fresh = pictures_ != Pictures::same;
            const Frame& f = frames[fresh ? ++k % 2 : 0];
            session.rawFrame = f.first;
            session.previewFrame = f.second;
            if (pictures_ == Pictures::freshInMotion) clock_.advance(1.0 / 60);
            RunLoop::main().drain();
            drawIfNeeded(canvas_, fresh);
        };
        window_->setNeedsDisplay();
        for (int i = 0; i < kWarmUpFrames; ++i) frame();
        std::vector<double> cpu;
        CALLGRIND_START_INSTRUMENTATION;
        for (auto _ : state_) {
            const double began = threadMilliseconds();
            frame();
            cpu.push_back(threadMilliseconds() - began);
        }
        CALLGRIND_STOP_INSTRUMENTATION;
        if (const char* dir = std::getenv("OVRIX_BENCH_FRAMES")) writeLastFrame(dir);
        state_.counters["cpuMedianMs"] = percentile(cpu, 0.5);
        state_.counters["cpuP95Ms"] = percentile(cpu, 0.95);
    }
    void writeLastFrame(const fs::path& dir) {
        fs::create_directories(dir);
        const char* kind = pictures_ == Pictures::same ? "-same" : pictures_ == Pictures::fresh ? "-new" : "-moving";
        const std::string name = "page-" + std::to_string(&moment_ - kMoments) + kind;
        for (bool plain : {false, true}) {
            Canvas canvas = Canvas::ofSize(WindowHostOptions{}.size, kScale);
            canvas.setHoldsCovers(!plain);
            window_->render(canvas);
            canvas.makeBitmap().writePNG(dir / (name + (plain ? "-plain.png" : ".png")));
        }
    }
    ManualClock& clock_;
    const Moment& moment_;
    Pictures pictures_;
    benchmark::State& state_;
    Frame before_;
    std::shared_ptr<Window> window_;
    Canvas onTheWay_;
    Canvas canvas_;
};

void run(benchmark::State& state, Pictures pictures) {
    const Moment& moment = kMoments[state.range(0)];
    state.SetLabel(moment.name);
    std::string pattern = (fs::temp_directory_path() / "ovrix-bench-XXXXXX").string();
    const fs::path documents = ::mkdtemp(pattern.data());
    ::setenv("OVRIX_DOCUMENTS_DIR", documents.c_str(), 1);
    {
        ManualClock clock;
        sim::SimulatedWorld phone(sim::SimulatedWorld::shippedScene("good-capture"));
        PageStage stage(clock, moment, pictures, state);
        auto flow = std::make_shared<ovrix::scan::FlowRun>(stage, &clock, ovrix::scan::FlowRunOptions{}, nullptr);
        flow->run();
        if (!stage.reached) state.SkipWithError("the flow ended before the moment");
    }
    ::unsetenv("OVRIX_DOCUMENTS_DIR");
    fs::remove_all(documents);
}

// Each frame a new camera picture and pose overlay: the picture lies under the whole page.
void BM_CameraPageWithNewPicture(benchmark::State& state) { run(state, Pictures::fresh); }
BENCHMARK(BM_CameraPageWithNewPicture)->DenseRange(0, 7)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);

// New pictures, and the clock running: a page with its card, the card in motion.
void BM_CameraPageInMotion(benchmark::State& state) { run(state, Pictures::freshInMotion); }
BENCHMARK(BM_CameraPageInMotion)->DenseRange(0, 6, 2)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);

// The pictures of the last frame published again: nothing on screen changes.
void BM_CameraPageWithSamePicture(benchmark::State& state) { run(state, Pictures::same); }
BENCHMARK(BM_CameraPageWithSamePicture)->DenseRange(0, 7)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);

}  // namespace
