// A camera page of the capture flow at 390 × 844 points, scale 3, built of the framework's own
// views: the camera preview showing a new camera picture every frame, the positioning veil (striped,
// with its cut-out), the viewfinder and the level bar. Beside it, what a frame cannot go below:
// scaling the camera picture once into the window, and writing the window's pixels once.
#include <benchmark/benchmark.h>

#include "apps/gallery/Screens.hpp"
#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/av/CaptureDevice.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/TreeHost.hpp"
#include "ui/Components/Camera/CameraPreview.hpp"
#include "ui/Components/Level/LevelBar.hpp"
#include "ui/Components/Overlays/CameraCutOutOverlay.hpp"
#include "ui/Components/Overlays/ViewFinder.hpp"

using namespace platform;

namespace {

constexpr Size kPhone{390, 844};
constexpr EdgeInsets kPhoneSafeArea{47, 0, 34, 0};
constexpr double kScale = 3;

// Which layers lie over the preview: all of them, or one alone (to see what each costs).
enum class Layers { page, previewAlone, veil, viewfinder, levelBar };

struct OverlaysPage {
    ManualClock clock;
    std::shared_ptr<ovrix::CaptureSession> session;
    Bitmap pictures[2] = {gallery::cameraPicture(0), gallery::cameraPicture(1)};
    Bitmap poses[2] = {gallery::skeletonOverlay(0), gallery::skeletonOverlay(1)};
    std::unique_ptr<TreeHost> host;
    Canvas window = Canvas::ofSize(kPhone, kScale);

    explicit OverlaysPage(Layers layers = Layers::page) {
        av::CaptureDevice::setAvailableDevices({});  // pictures are published by hand
        session = ovrix::CaptureSession::make(ovrix::CaptureSessionConfiguration());
        publish(0);
        const bool all = layers == Layers::page;
        AnyView page = ZStack({
            ovrix::CameraPreview(session),
            If(all || layers == Layers::veil, ovrix::CameraCutOutOverlay(ovrix::CutoutColor::green)),
            If(all || layers == Layers::viewfinder, ovrix::ViewFinder()),
            If(all || layers == Layers::levelBar, VStack({ovrix::LevelBar(ovrix::LevelState::bad).padding(), Spacer()})),
        });
        host = std::make_unique<TreeHost>(page, kPhone, kScale, kPhoneSafeArea);
        host->renderChangesInto(window);
    }
    // As the capture session publishes a camera frame: its picture, then its pose overlay.
    void publish(int frame) {
        session->rawFrame = pictures[frame % 2];
        session->previewFrame = poses[frame % 2];
    }
};

// A new camera picture and pose overlay every frame, drawn as a window host draws: into its kept
// canvas, only what changed (here, all of it: the picture lies under everything). The whole page (0),
// then the preview alone (1), with the striped veil (2), the viewfinder (3) or the level bar (4).
void BM_OverlaysPageWithNewCameraPicture(benchmark::State& state) {
    OverlaysPage page(static_cast<Layers>(state.range(0)));
    int frame = 0;
    for (auto _ : state) {
        page.publish(++frame);
        page.host->renderChangesInto(page.window);
    }
}
BENCHMARK(BM_OverlaysPageWithNewCameraPicture)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The same frame with the pictures of the frame before published again: what a new picture adds
// to a frame drawn anyway.
void BM_OverlaysPageWithSameCameraPicture(benchmark::State& state) {
    OverlaysPage page;
    for (auto _ : state) {
        page.publish(0);
        page.host->renderChangesInto(page.window);
    }
}
BENCHMARK(BM_OverlaysPageWithSameCameraPicture)->Unit(benchmark::kMillisecond);

// The camera picture (720 × 1280) scaled once to fill the window, cut at the sides, as the preview
// draws it.
void BM_ScaleCameraPictureIntoWindow(benchmark::State& state) {
    Canvas window = Canvas::ofSize(kPhone, kScale);
    const Bitmap picture = gallery::cameraPicture(0);
    for (auto _ : state) {
        window.drawImage(picture, {{0, 0}, kPhone}, ImageFilter::fast, ContentMode::aspectFill);
    }
}
BENCHMARK(BM_ScaleCameraPictureIntoWindow)->Unit(benchmark::kMillisecond);

// The floor: every pixel of the window written once with an opaque colour.
void BM_WriteWindowPixelsOnce(benchmark::State& state) {
    Canvas window = Canvas::ofSize(kPhone, kScale);
    const Path all = Path::rect({{0, 0}, kPhone});
    for (auto _ : state) window.fill(all, Color::black());
}
BENCHMARK(BM_WriteWindowPixelsOnce)->Unit(benchmark::kMillisecond);

}  // namespace
