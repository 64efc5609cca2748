// Re-evaluating, laying out and rendering a capture-step screen (camera picture, overlay, banner,
// buttons, ~60 views) at 390 × 844 points, scale 3.
#include <benchmark/benchmark.h>

#include "apps/gallery/Screens.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/OffscreenHost.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/VisualEffectView.hpp"

using namespace platform;

namespace {

struct Fixture {
    ManualClock clock;
    std::shared_ptr<gallery::FakeSession> session = std::make_shared<gallery::FakeSession>();
    Bitmap frames[2] = {gallery::cameraPicture(0), gallery::cameraPicture(1)};
    Bitmap overlays[2] = {gallery::skeletonOverlay(0), gallery::skeletonOverlay(1)};
    std::unique_ptr<OffscreenHost> host;
    Fixture() {
        session->frame = frames[0];
        session->overlay = overlays[0];
        host = std::make_unique<OffscreenHost>(gallery::cameraScreen(session), Size{390, 844}, 3, EdgeInsets{47, 0, 34, 0});
        host->render();
    }
    std::size_t nodeCount() {
        return host->findAll([](Node&) { return true; }).size();
    }
};

// A new camera picture and overlay each frame: the whole screen is evaluated, laid out and drawn.
void BM_FrameWithNewCameraPicture(benchmark::State& state) {
    Fixture f;
    int i = 0;
    for (auto _ : state) {
        ++i;
        f.session->frame = f.frames[i % 2];
        f.session->overlay = f.overlays[i % 2];
        benchmark::DoNotOptimize(f.host->render());
    }
    state.counters["nodes"] = static_cast<double>(f.nodeCount());
}
BENCHMARK(BM_FrameWithNewCameraPicture)->Unit(benchmark::kMillisecond);

// Only the countdown changes: evaluation and drawing, the same picture (scaled once).
void BM_FrameWithOnePublishedValueChanged(benchmark::State& state) {
    Fixture f;
    int i = 0;
    for (auto _ : state) {
        f.session->countDown = ++i % 3 + 1;
        benchmark::DoNotOptimize(f.host->render());
    }
    state.counters["damaged %"] = 100.0 * static_cast<double>(f.host->lastDamage().area()) /
                                  (static_cast<double>(f.host->lastDamage().bounds().area()));
}
BENCHMARK(BM_FrameWithOnePublishedValueChanged)->Unit(benchmark::kMillisecond);

// As a window host draws: into the same kept canvas each frame, no copy out to a Bitmap.
void BM_WindowFrameWithNewCameraPicture(benchmark::State& state) {
    Fixture f;
    Canvas canvas = Canvas::ofSize({390, 844}, 3);
    int i = 0;
    for (auto _ : state) {
        ++i;
        f.session->frame = f.frames[i % 2];
        f.session->overlay = f.overlays[i % 2];
        f.host->renderChangesInto(canvas);
    }
}
BENCHMARK(BM_WindowFrameWithNewCameraPicture)->Unit(benchmark::kMillisecond);

void BM_WindowFrameWithOnePublishedValueChanged(benchmark::State& state) {
    Fixture f;
    Canvas canvas = Canvas::ofSize({390, 844}, 3);
    int i = 0;
    for (auto _ : state) {
        f.session->countDown = ++i % 3 + 1;
        f.host->renderChangesInto(canvas);
    }
}
BENCHMARK(BM_WindowFrameWithOnePublishedValueChanged)->Unit(benchmark::kMillisecond);

// The runtime's own share of that frame: evaluation, layout and display list, no rasterizing.
void BM_UpdateAndRecordOnly(benchmark::State& state) {
    Fixture f;
    int i = 0;
    for (auto _ : state) {
        f.session->countDown = ++i % 3 + 1;
        benchmark::DoNotOptimize(f.host->record().items().size());
    }
    state.counters["layouts/frame"] = static_cast<double>(f.host->graph().layoutPasses()) / static_cast<double>(i + 1);
}
BENCHMARK(BM_UpdateAndRecordOnly)->Unit(benchmark::kMicrosecond);

// The first frame: every node made, laid out and drawn.
void BM_FirstFrame(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        OffscreenHost host(gallery::cameraScreen(f.session), Size{390, 844}, 3, EdgeInsets{47, 0, 34, 0});
        benchmark::DoNotOptimize(host.render());
    }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond);

// A blur view over a whole phone screen showing the camera picture, at scale 1 and 3: the backdrop
// blur and the tint (the picture is drawn once; blurring it again costs the same).
void BM_BlurViewOverPhoneScreen(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    Canvas canvas = Canvas::ofSize({390, 844}, scale);
    canvas.drawImage(gallery::cameraPicture(0), {0, 0, 390, 844});
    VisualEffectView view(BlurEffect{BlurStyle::systemMaterialDark}, {0, 0, 390, 844});
    for (auto _ : state) view.render(canvas);
}
BENCHMARK(BM_BlurViewOverPhoneScreen)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// Twenty dots, each pulsing (ease-in-out, back and forth, forever) once it appears when `pulse`.
struct Dot : View<Dot> {
    bool pulse;
    State<bool> big{false};
    explicit Dot(bool p) : pulse(p) {}
    AnyView body() const override {
        auto b = big;
        bool p = pulse;
        return Circle().fill(Color::systemBlue()).frame(30, 30).scaleEffect(*big ? 1.3 : 1.0).onAppear([b, p] {
            if (p) withAnimation(Animation::easeInOut(1).repeatForever(true), [&] { b.set(true); });
        });
    }
};

AnyView dots(bool pulse) {
    std::vector<AnyView> rows;
    for (int r = 0; r < 5; ++r) {
        std::vector<AnyView> row;
        for (int c = 0; c < 4; ++c) row.push_back(AnyView(Dot(pulse)));
        rows.push_back(AnyView(HStack(std::move(row))));
    }
    return ZStack({gallery::cameraScreen(std::make_shared<gallery::FakeSession>()), VStack(std::move(rows))});
}

// A frame of the camera screen with twenty running animators over it (0) or the same views at rest
// (1): the runtime's share (evaluation, layout, display list) at 60 frames per second.
void BM_RecordWithTwentyAnimators(benchmark::State& state) {
    ManualClock clock;
    OffscreenHost host(dots(state.range(0) == 0), Size{390, 844}, 3, EdgeInsets{47, 0, 34, 0});
    host.render();
    for (auto _ : state) {
        clock.advance(1.0 / 60);
        benchmark::DoNotOptimize(host.record().items().size());
    }
    state.counters["animating"] = static_cast<double>(host.graph().animations().animatingNodeCount());
}
BENCHMARK(BM_RecordWithTwentyAnimators)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same frames rasterized.
void BM_FrameWithTwentyAnimators(benchmark::State& state) {
    ManualClock clock;
    OffscreenHost host(dots(state.range(0) == 0), Size{390, 844}, 3, EdgeInsets{47, 0, 34, 0});
    host.render();
    for (auto _ : state) {
        clock.advance(1.0 / 60);
        benchmark::DoNotOptimize(host.render());
    }
}
BENCHMARK(BM_FrameWithTwentyAnimators)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
