// A frame of the completion confetti over a whole phone screen (390 × 844 points at scale 3), drawn
// as the window host draws a frame with an emitter in it: the whole window, cleared and drawn again.
// The frame is the one at the burst's densest moment (the most particles inside the window).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/DamageRegion.hpp"
#include "platform/ui/EmitterLayer.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Window.hpp"
#include "testing/confetti/SharedConfetti.hpp"
#include "ui/Confetti/Views/ConfettiModifier.hpp"

using namespace platform;
using namespace ovrix;

namespace {

constexpr double kScale = 3;

// The capture flow's completion screen with its confetti at `birthRate` particles a second in all.
struct CompletionScreen : View<CompletionScreen> {
    State<bool> isPresented{true};
    float birthRate;
    explicit CompletionScreen(float birthRate) : birthRate(birthRate) {}
    AnyView body() const override {
        return completionConfetti(ColorView(Color::white()).ignoresSafeArea(), isPresented.binding(), birthRate);
    }
};

// A window showing the completion screen, drawn a frame each 1/60 s from the burst's start.
struct Burst {
    ManualClock clock;
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 390, 844});
    Canvas canvas = Canvas::ofSize({390, 844}, kScale);

    explicit Burst(float birthRate) {
        window->safeAreaInsets = {47, 0, 34, 0};
        window->setRootViewController(std::make_shared<HostingController>(CompletionScreen(birthRate)));
    }
    // The presenter is process-wide: each burst leaves it idle, out of the window, without layers.
    ~Burst() { SharedConfetti::reset(); }

    void drawFrame() {
        canvas.save();
        DamageRegion whole(canvas.pixelWidth(), canvas.pixelHeight());
        whole.addAll();
        whole.clipAndClear(canvas);
        window->render(canvas);
        canvas.restore();
    }
    void nextFrame() {
        clock.advance(1.0 / 60);
        drawFrame();
    }

    static std::size_t particlesInside() {
        std::size_t n = 0;
        for (const auto& layer : SharedConfetti::view()->layer().sublayers()) {
            auto emitter = std::dynamic_pointer_cast<EmitterLayer>(layer);
            if (!emitter) continue;
            const double time = emitter->localTime();
            for (const auto& p : emitter->particles()) {
                const Point at = p.position(time);
                n += at.x >= 0 && at.x <= 390 && at.y >= 0 && at.y <= 844;
            }
        }
        return n;
    }
};

// The frame (counted at 60 a second from the start) with the most particles inside the window.
int densestFrame(float birthRate) {
    Burst burst(birthRate);
    burst.drawFrame();
    int densest = 0;
    std::size_t most = 0;
    for (int frame = 1; frame < 180; ++frame) {
        burst.nextFrame();
        if (const std::size_t inside = Burst::particlesInside(); inside > most) {
            most = inside;
            densest = frame;
        }
    }
    return densest;
}

void BM_ConfettiFrameAtTheDensestMoment(benchmark::State& state) {
    const auto birthRate = static_cast<float>(state.range(0));
    const int frame = densestFrame(birthRate);
    Burst burst(birthRate);
    burst.drawFrame();
    for (int k = 1; k <= frame; ++k) burst.nextFrame();
    for (auto _ : state) burst.drawFrame();
    state.counters["at s"] = frame / 60.0;
    state.counters["on screen"] = static_cast<double>(Burst::particlesInside());
    state.counters["refused"] = static_cast<double>(burst.canvas.refusedCalls());
}
// The root view's burst (100 a second in all), and one of 100 a second for each of its 24 cells.
BENCHMARK(BM_ConfettiFrameAtTheDensestMoment)->Arg(100)->Arg(2400)->Unit(benchmark::kMillisecond);

// The same frame without the confetti: the white screen alone.
void BM_PlainFrame(benchmark::State& state) {
    ManualClock clock;
    auto window = std::make_shared<Window>(Rect{0, 0, 390, 844});
    window->setRootViewController(std::make_shared<HostingController>(AnyView(ColorView(Color::white()).ignoresSafeArea())));
    Canvas canvas = Canvas::ofSize({390, 844}, kScale);
    for (auto _ : state) {
        canvas.save();
        DamageRegion whole(canvas.pixelWidth(), canvas.pixelHeight());
        whole.addAll();
        whole.clipAndClear(canvas);
        window->render(canvas);
        canvas.restore();
    }
}
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond);

}  // namespace
