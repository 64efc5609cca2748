// Re-evaluating, laying out and rendering a capture-step screen (camera picture, overlay, banner,
// buttons, ~60 views) at 390 × 844 points, scale 3.
#include <benchmark/benchmark.h>

#include "apps/gallery/Screens.hpp"
#include "bench/ui/CameraPage.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/HostingController.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/TreeHost.hpp"
#include "platform/ui/VisualEffectView.hpp"
#include "platform/ui/WindowHost.hpp"

using namespace platform;

namespace {

struct Fixture {
    ManualClock clock;
    std::shared_ptr<gallery::FakeSession> session = std::make_shared<gallery::FakeSession>();
    Bitmap frames[2] = {gallery::cameraPicture(0), gallery::cameraPicture(1)};
    Bitmap overlays[2] = {gallery::skeletonOverlay(0), gallery::skeletonOverlay(1)};
    std::unique_ptr<TreeHost> host;
    Fixture() {
        session->frame = frames[0];
        session->overlay = overlays[0];
        host = std::make_unique<TreeHost>(gallery::cameraScreen(session), Size{390, 844}, 3, EdgeInsets{47, 0, 34, 0});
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

// Only the countdown changes: evaluation, and drawing where it changed (the picture within that).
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
        TreeHost host(gallery::cameraScreen(f.session), Size{390, 844}, 3, EdgeInsets{47, 0, 34, 0});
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
    TreeHost host(dots(state.range(0) == 0), Size{390, 844}, 3, EdgeInsets{47, 0, 34, 0});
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
    TreeHost host(dots(state.range(0) == 0), Size{390, 844}, 3, EdgeInsets{47, 0, 34, 0});
    host.render();
    for (auto _ : state) {
        clock.advance(1.0 / 60);
        benchmark::DoNotOptimize(host.render());
    }
}
BENCHMARK(BM_FrameWithTwentyAnimators)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Ten small views over an empty screen, drawn whole at scale 3: plain fills (0), each with an opacity
// (1), a compositing group (2) or a mask (3); and one fill each, plain (4) or with an opacity (5).
AnyView smallViews(int kind) {
    std::vector<AnyView> views;
    for (int i = 0; i < 10; ++i) {
        Color tint = Color{0.2 + 0.07 * i, 0.5, 0.9 - 0.06 * i, 1};
        AnyView view = kind >= 4 ? RoundedRectangle(10).fill(tint).frame(60, 60)
                                 : ZStack({RoundedRectangle(10).fill(tint), Circle().fill(Color::white().opacity(0.9)).padding(12)})
                                       .frame(60, 60);
        switch (kind) {
            case 1:
            case 5: view = view.opacity(0.8); break;
            case 2: view = view.compositingGroup(); break;
            case 3: view = view.mask(Circle()); break;
            default: break;
        }
        views.push_back(view.offset(i % 2 == 0 ? -80 : 80, 0));
    }
    return VStack(16.0, std::move(views));
}

void BM_TenSmallViews(benchmark::State& state) {
    ManualClock clock;
    TreeHost host(smallViews(static_cast<int>(state.range(0))), Size{390, 844}, 3);
    Canvas canvas = Canvas::ofSize({390, 844}, 3);
    for (auto _ : state) host.renderInto(canvas);
}
BENCHMARK(BM_TenSmallViews)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The camera page with a new camera picture every frame, drawn into a kept canvas as a window host
// draws (0), or rendered to a Bitmap (1).
void BM_CameraPageFrame(benchmark::State& state) {
    ManualClock clock;
    auto session = std::make_shared<gallery::FakeSession>();
    Bitmap frames[2] = {gallery::cameraPicture(0), gallery::cameraPicture(1)};
    session->frame = frames[0];
    TreeHost host(bench::cameraPage(session), Size{390, 844}, 3, EdgeInsets{47, 0, 34, 0});
    Canvas canvas = Canvas::ofSize({390, 844}, 3);
    host.renderChangesInto(canvas);
    int i = 0;
    for (auto _ : state) {
        session->frame = frames[++i % 2];
        if (state.range(0) == 0) {
            host.renderChangesInto(canvas);
        } else {
            benchmark::DoNotOptimize(host.render());
        }
    }
}
BENCHMARK(BM_CameraPageFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same page in the SDL window host at scale 3, a new picture every frame: one frame of drawing
// work (record, compare, draw, copy to the window surface). Needs a display (run under xvfb-run);
// skipped without one.
void BM_CameraPageInWindow(benchmark::State& state) {
    std::optional<WindowHost> window;
    try {
        window.emplace(WindowHostOptions{.title = "camera page", .scale = 3});
    } catch (const Error& e) {
        state.SkipWithError(e.what());
        return;
    }
    auto session = std::make_shared<gallery::FakeSession>();
    Bitmap frames[2] = {gallery::cameraPicture(0), gallery::cameraPicture(1)};
    session->frame = frames[0];
    window->window()->setRootViewController(std::make_shared<HostingController>(bench::cameraPage(session)));
    for (int k = 0; k < 3; ++k) {
        window->runOnce(0);
        window->drawFrame();
    }
    int i = 0;
    for (auto _ : state) {
        session->frame = frames[++i % 2];
        window->runOnce(0);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames"] = static_cast<double>(window->framesDrawn());
}
BENCHMARK(BM_CameraPageInWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
