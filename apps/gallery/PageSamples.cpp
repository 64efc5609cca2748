/*
 * Shows single pages of the capture flow over a live camera preview from a simulated phone. make()
 * builds a fresh run and starts the session for the pages that need it. settle(), called after
 * each clock step, waits for the camera and, for the two finished pages, moves the session on to
 * the state the page displays. Presses on the volume and leveling pages come from touches() and
 * are played by whoever shows the entry.
 */
#include "PageSamples.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/CameraKit/Camera/CameraSession.hpp"
#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "ui/Audio/AudioPlayer.hpp"
#include "ui/CaptureFlow/Pages/CaptureCompleteView.hpp"
#include "ui/CaptureFlow/Pages/FinishedPageView.hpp"
#include "ui/CaptureFlow/Pages/LevelingPageView.hpp"
#include "ui/CaptureFlow/Pages/VolumePageView.hpp"
#include "ui/Components/BottomSheet/BottomSheet.hpp"
#include "ui/Components/Camera/CameraPreview.hpp"

using namespace platform;
using ovrix::CaptureSession;
using ovrix::CaptureSessionState;

namespace gallery {

namespace {

// The volume page with its flag, held as the root view holds it.
struct VolumeStep : View<VolumeStep> {
    State<bool> showAudio{true};
    std::shared_ptr<ovrix::AudioPlayer> player;
    explicit VolumeStep(std::shared_ptr<ovrix::AudioPlayer> p) : player(std::move(p)) {}
    AnyView body() const override { return ovrix::VolumePageView(showAudio.binding(), player); }
};

// The finished page, and the sheet the root view brings once the session has finished with an archive.
struct FinishedStep : View<FinishedStep> {
    std::shared_ptr<CaptureSession> session;
    State<bool> captureComplete{false};
    explicit FinishedStep(std::shared_ptr<CaptureSession> s) : session(std::move(s)) {}
    AnyView body() const override {
        AnyView page = ovrix::FinishedPageView([s = session] { return s; }, [] {})
                           .onReceive(session->pub_state(), [complete = captureComplete, s = session](const CaptureSessionState& state) {
                               // Both conditions are needed: a session that finishes without an
                               // archive leaves the sheet closed and the finished page in view.
                               if (state == CaptureSessionState::finished && s->recordingUrl.get()) complete.set(true);
                           });
        return ovrix::bottomSheet(page, captureComplete.binding(), ovrix::CaptureCompleteView::height, nullptr,
                                  [] { return AnyView(ovrix::CaptureCompleteView([] {})); });
    }
};

}  // namespace

struct PageSample::Run {
    sim::SimulatedWorld phone{sim::SimulatedWorld::shippedScene("good-capture")};
    std::shared_ptr<CaptureSession> session = CaptureSession::make(ovrix::CaptureSessionConfiguration());
    std::optional<Task<void>> start;
    // These two flags belong to the run, so a new make() starts the sequence in settle() over
    // again.
    bool recording = false;
    bool processing = false;
};

PageSample::PageSample(Page page) : page_(page) {}

PageSample::~PageSample() = default;

AnyView PageSample::make() {
    // The capture's folder and archive go to a scratch folder, not the user's documents.
    if (!std::getenv("OVRIX_DOCUMENTS_DIR")) {
        const auto scratch = std::filesystem::temp_directory_path() / "ovrix-gallery";
        std::filesystem::create_directories(scratch);
        ::setenv("OVRIX_DOCUMENTS_DIR", scratch.c_str(), 1);
    }
    // Releases the old phone and session before the new ones are built; assigning directly would
    // have both alive for a moment.
    run_.reset();
    run_ = std::make_unique<Run>();
    auto session = run_->session;
    AnyView page;
    switch (page_) {
        case Page::volume: page = VolumeStep(ovrix::AudioPlayer::make()); break;
        case Page::leveling: page = ovrix::LevelingPageView([session] { return session; }); break;
        case Page::finished:
        case Page::finishedFailed: page = FinishedStep(session); break;
    }
    // The volume page and the failed page leave the start empty, so settle() has nothing to wait
    // for there and goes straight to the camera.
    if (page_ == Page::leveling || page_ == Page::finished) run_->start = session->start();
    return ZStack({ovrix::CameraPreview(session), page});
}

void PageSample::settle(ManualClock& clock) {
    if (!run_) return;
    if (run_->start && !run_->start->isDone()) run_->start->get();  // serves the main queue meanwhile
    CaptureSession& session = *run_->session;
    const auto& camera = session.cameraSession();
    camera->captureSession()->waitForPendingFrames();
    camera->visionQueue().sync([] {});
    clock.runUntilIdle();
    if (page_ != Page::finished && page_ != Page::finishedFailed) return;
    // Straight to a short recording and its packing: the steps before have pages of their own.
    if (page_ == Page::finished && !run_->recording && clock.elapsed() >= 0.5) {
        // The step list and the current state are replaced before startStep() so that the session
        // begins at recording. The flag takes the call's result: if it is false, the next settle()
        // tries again.
        session.states = {CaptureSessionState::recording, CaptureSessionState::processing, CaptureSessionState::finished};
        session.state = CaptureSessionState::recording;
        run_->recording = session.startStep();
    }
    // Processing begins once, at 1.5 s, which gives a recording begun at 0.5 s about one second.
    // The failed page gets here without any recording, while the finished page waits until its
    // recording has started.
    if (!run_->processing && clock.elapsed() >= 1.5 && (run_->recording || page_ == Page::finishedFailed)) {
        session.state = CaptureSessionState::processing;
        session.startStep();
        run_->processing = true;
    }
}

std::vector<PreviewTouch> PageSample::touches() const {
    using Phase = PreviewTouch::Phase;
    // The card's button on the phone-sized screen: Continue of the volume check, Level My Phone.
    switch (page_) {
        // The points fit the default entry size of 390 by 844, where x = 195 is the middle, and a
        // press lasts 0.1 s. They are fixed numbers, so a change to a card's layout that moves its
        // button has to be followed here.
        case Page::volume: return {{2.0, Phase::began, {195, 602}}, {2.1, Phase::ended, {195, 602}}};
        case Page::leveling: return {{1.5, Phase::began, {195, 655}}, {1.6, Phase::ended, {195, 655}}};
        // The finished pages need no press, since settle() moves their session on.
        default: return {};
    }
}

}  // namespace gallery
