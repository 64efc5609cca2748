/*
 * Plays a capture on a simulated phone and lays a screen of the caller's choice over its camera
 * preview. make() replaces the previous run, builds the screen for the new session and then starts
 * that session. The step overlay copies the session's published values into view state and picks
 * what to draw from them. On a manual clock, settle() has to follow each step, so that work on
 * other threads has landed before a frame is drawn.
 */
#include "CaptureSample.hpp"

#include <cstdlib>
#include <filesystem>

#include "core/CameraKit/Camera/CameraSession.hpp"
#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/combine/AnyCancellable.hpp"
#include "platform/sim/SimulatedWorld.hpp"
#include "platform/ui/Primitives.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "testing/scan/ScanDriver.hpp"
#include "ui/CaptureFlow/Pages/LevelView.hpp"
#include "ui/Components/Camera/CameraPreview.hpp"
#include "ui/Components/Overlays/CameraCutOutOverlay.hpp"
#include "ui/Components/Overlays/RecordingOverlay.hpp"
#include "ui/Components/Overlays/ViewFinder.hpp"

using namespace platform;
using ovrix::CaptureSession;
using ovrix::CaptureSessionState;
using ovrix::MotionDetector;

namespace gallery {

namespace {

// What the steps' pages lay over the camera preview, following the session's published values.
struct StepOverlay : View<StepOverlay> {
    std::shared_ptr<CaptureSession> session;
    State<CaptureSessionState> state{CaptureSessionState::idle};
    State<MotionDetector::Level> level{MotionDetector::Level::level};
    State<double> rotation{0};
    State<bool> levelRunning{false};
    State<ovrix::CutoutColor> cutout{ovrix::CutoutColor::black};
    explicit StepOverlay(std::shared_ptr<CaptureSession> s) : session(std::move(s)) {}

    AnyView body() const override {
        AnyView overlay = EmptyView();
        switch (*state) {
            case CaptureSessionState::leveling:
                overlay = ovrix::LevelView(*level, *rotation, *levelRunning);
                break;
            case CaptureSessionState::positioning: overlay = ZStack({ovrix::CameraCutOutOverlay(*cutout), ovrix::ViewFinder()}); break;
            case CaptureSessionState::recording: overlay = ovrix::RecordingOverlay(); break;
            default: break;
        }
        // Turns a state box into a subscriber that stores what it receives. The box is captured by
        // value, so the subscriber does not refer to this view after body() returns.
        auto assign = [](auto box) { return [box](const auto& value) { box.set(value); }; };
        return Switch(static_cast<int>(*state), overlay)
            .onReceive(session->pub_state().removeDuplicates(), assign(state))
            .onReceive(session->pub_levelResult().removeDuplicates(), assign(level))
            .onReceive(session->pub_verticalRotation().removeDuplicates(), assign(rotation))
            .onReceive(session->pub_levelState().map([](ovrix::OvrixState s) { return s == ovrix::OvrixState::running; })
                           .removeDuplicates(),
                       assign(levelRunning))
            .onReceive(session->pub_positioningResult().map([](const std::optional<ovrix::DetectionFeedback>& verdict) {
                using Kind = ovrix::DetectionFeedback::Kind;
                // No verdict yet and verdicts other than approved or failed both give black.
                // Mapping to a colour before removeDuplicates means that two different verdicts of
                // the same colour cause one update, not two.
                if (!verdict) return ovrix::CutoutColor::black;
                if (verdict->kind() == Kind::approved) return ovrix::CutoutColor::green;
                return verdict->kind() == Kind::failed ? ovrix::CutoutColor::red : ovrix::CutoutColor::black;
            }).removeDuplicates(), assign(cutout));
    }
};

}  // namespace

// Member order matters here. The phone is built before the session and destroyed after it, and the
// prompt, declared last, goes first, which ends the subscription before the phone it speaks to is
// gone. That subscription captures `this`, so a Run must stay at one address; the sample holds it
// by unique_ptr.
struct CaptureSample::Run {
    explicit Run(const std::string& scene) : phone(sim::SimulatedWorld::shippedScene(scene)) {
        // Without the recording page nothing says "Turn now"; the person is told as the page would.
        prompt = session->pub_recordingState().sink([this](ovrix::OvrixState state) {
            if (state == ovrix::OvrixState::running) phone.hear("Turn now");
        });
    }
    sim::SimulatedWorld phone;
    std::shared_ptr<CaptureSession> session = CaptureSession::make(ovrix::CaptureSessionConfiguration());
    std::shared_ptr<void> companion;
    std::optional<Task<void>> start;
    AnyCancellable prompt;
};

CaptureSample::CaptureSample(std::string scene, MakeScreen makeScreen)
    : scene_(std::move(scene)), makeScreen_(std::move(makeScreen)) {}

// Defined here because unique_ptr needs the complete Run type to destroy it.
CaptureSample::~CaptureSample() = default;

CaptureSample::Screen CaptureSample::stepOverlays(const std::shared_ptr<CaptureSession>& session) {
    // The view is given no reference to the driver, so the driver travels as the companion and
    // make() stores it in the run to keep it alive.
    return {StepOverlay(session), std::make_shared<ovrix::scan::ScanDriver>(session, nullptr)};
}

AnyView CaptureSample::make() {
    // The capture's folder and archive go to a scratch folder, not the user's documents.
    if (!std::getenv("OVRIX_DOCUMENTS_DIR")) {
        const auto scratch = std::filesystem::temp_directory_path() / "ovrix-gallery";
        std::filesystem::create_directories(scratch);
        ::setenv("OVRIX_DOCUMENTS_DIR", scratch.c_str(), 1);
    }
    // Cleared first because the assignment below would otherwise build the new run while the old
    // phone and session still existed.
    run_.reset();
    run_ = std::make_unique<Run>(scene_);
    Screen screen = makeScreen_(run_->session);
    run_->companion = std::move(screen.companion);
    run_->start = run_->session->start();
    return ZStack({ovrix::CameraPreview(run_->session), screen.view});
}

void CaptureSample::settle(ManualClock& clock) {
    if (!run_) return;
    // Waits for the start before looking at frames. A run whose start is done skips the wait, so
    // later calls go straight to the camera.
    if (run_->start && !run_->start->isDone()) run_->start->get();  // serves the main queue meanwhile
    const auto& camera = run_->session->cameraSession();
    camera->captureSession()->waitForPendingFrames();
    // An empty block used as a barrier: sync returns after it has run behind the analysis queued
    // earlier. The clock comes last so that it can run what that analysis posted.
    camera->visionQueue().sync([] {});
    clock.runUntilIdle();
}

}  // namespace gallery
