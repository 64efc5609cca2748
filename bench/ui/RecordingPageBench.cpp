// The recording page in its countdown at 390 × 844 points, scale 3, over the camera preview, as the
// flow shows it: a new camera picture and pose overlay every frame, the pulsing recording frame, the
// pie sweeping to each new count, and the counts spoken (espeak-ng into the silent mixer). A frame is
// what the main thread does for one camera frame: the session publishes the picture, the clock moves
// on by a frame (timers, animations, speech), and the window's kept canvas is brought up to date.
#include <benchmark/benchmark.h>

#include <memory>

#include "apps/gallery/Screens.hpp"
#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/av/AudioMixer.hpp"
#include "platform/av/CaptureDevice.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "platform/foundation/DesignTimePreview.hpp"
#include "platform/graphics/Canvas.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/TreeHost.hpp"
#include "ui/Audio/SpeechSynthesizer.hpp"
#include "ui/CaptureFlow/Pages/RecordingPageView.hpp"
#include "ui/Components/Camera/CameraPreview.hpp"

using namespace platform;

namespace {

constexpr Size kPhone{390, 844};
constexpr EdgeInsets kPhoneSafeArea{47, 0, 34, 0};
constexpr double kScale = 3;
constexpr double kFrame = 1.0 / 30;

struct RecordingScreen {
    ManualClock clock;
    std::shared_ptr<ovrix::CaptureSession> session;
    std::shared_ptr<ovrix::SpeechSynthesizer> speech;
    Bitmap pictures[2] = {gallery::cameraPicture(0), gallery::cameraPicture(1)};
    Bitmap poses[2] = {gallery::skeletonOverlay(0), gallery::skeletonOverlay(1)};
    std::unique_ptr<TreeHost> host;
    Canvas window = Canvas::ofSize(kPhone, kScale);
    int frame = 0;
    int count = 10;

    // With the page over the preview, or the preview alone (to see the page's share).
    explicit RecordingScreen(bool withPage) {
        DesignTimePreview::setOverride(false);
        av::AudioMixer::setShared(av::AudioMixer::makeSilent());
        av::CaptureDevice::setAvailableDevices({});  // the session's values are published by hand
        session = ovrix::CaptureSession::make(ovrix::CaptureSessionConfiguration());
        speech = ovrix::SpeechSynthesizer::make();
        session->state = ovrix::CaptureSessionState::recording;
        publish();
        AnyView page = ovrix::RecordingPageView([s = session] { return s; }, speech);
        host = std::make_unique<TreeHost>(ZStack({ovrix::CameraPreview(session), withPage ? page : AnyView()}),
                                               kPhone, kScale, kPhoneSafeArea);
        host->graph().updateOnMainQueue();
        // Card, "get ready", "spin"; the recording runs from there, and the countdown comes 1.5 s later.
        while (clock.elapsed() < 4.6) step();
        session->recordingState = ovrix::OvrixState::running;
        while (clock.elapsed() < 6.5) step();
    }
    ~RecordingScreen() {
        host.reset();
        speech.reset();
        session.reset();
        av::AudioMixer::setShared(nullptr);
        DesignTimePreview::setOverride(std::nullopt);
    }
    void publish() {
        session->rawFrame = pictures[frame % 2];
        session->previewFrame = poses[frame % 2];
    }
    // One camera frame: a new picture, a count every second (from 10 to 1, again and again), the
    // clock a frame on, and the window drawn.
    void step() {
        ++frame;
        publish();
        if (frame % 30 == 0) {
            session->recordingCountDown = count;
            count = count == 1 ? 10 : count - 1;
        }
        clock.advance(kFrame);
        host->renderChangesInto(window);
    }
};

// The page over the preview (1), and the preview alone (0).
void BM_RecordingPageCountdownFrame(benchmark::State& state) {
    RecordingScreen screen(state.range(0) == 1);
    for (auto _ : state) screen.step();
}
BENCHMARK(BM_RecordingPageCountdownFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
