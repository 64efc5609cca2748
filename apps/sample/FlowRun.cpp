/*
 * Runs one capture flow from presenting its controller to the release of its capture, and gathers
 * what happened in an outcome. run() sets up the subscriptions, the controller and the scripted
 * person, then repeats act() about thirty times a second, from its own loop on a virtual clock or
 * from a timer on the real one. Delegate calls and subscriptions fill the outcome meanwhile, until
 * the flow is dismissed, the window closes or time runs out. The object must be owned by a
 * shared_ptr, since the controller and the subscriptions are given weak references to it.
 */
#include "apps/sample/FlowRun.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/CameraKit/Camera/CameraSession.hpp"
#include "platform/av/SpeechSynthesizer.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/foundation/Bundle.hpp"
#include "ui/Extensions/LocalizedStringLookup.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

namespace ovrix::sample {

using namespace platform;

namespace {

constexpr double kFrameInterval = 1.0 / 30;
// After giving up, how long the flow may take to close.
constexpr double kClosingGrace = 10;

// A steady clock, so that changes to the system's time do not shift the time-outs.
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What a person presses to go on: Continue (the volume check, the completion sheet), the leveling
// card's button, and Close on a notice that ends the flow.
std::vector<std::string> buttonsToPress() {
    std::vector<std::string> texts;
    for (const char* key : {"Button.Continue", "Leveling.Button.LevelPhone", "Permissions.Camera.Button.Close",
                            "UnsupportedDevice.Button"}) {
        const std::string text = stringValue(LocalizedStringKey(key));
        // Two keys may have the same text in some language; it is then listed once, at its first
        // place.
        if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
    }
    return texts;
}

}  // namespace

FlowRun::FlowRun(Stage& stage, ManualClock* clock, FlowRunOptions options, std::function<void(const std::string&)> report)
    : stage_(stage), clock_(clock), options_(std::move(options)), report_(std::move(report)) {}

void FlowRun::say(const std::string& line) const {
    if (report_) report_(line);
}

double FlowRun::elapsed() const { return (clock_ ? clock_->elapsed() : wallSeconds()) - began_; }

void FlowRun::ovrixSessionDidRecieveArchive(OvrixSessionViewController&, const URL& archive) {
    outcome_.archive = archive;
    say("  archive: " + archive.path());
}

void FlowRun::ovrixSessionDidChangeStatus(OvrixSessionViewController&, CaptureSessionState status) {
    outcome_.states.push_back(status);
    // A value still 0 after the loop tells run() that the capture did not finish, and the whole
    // run's length is used instead.
    if (status == CaptureSessionState::finished) outcome_.seconds = elapsed();
    say("state: " + std::string(rawValue(status)));
}

void FlowRun::ovrixSessionWillDismiss(OvrixSessionViewController&) {
    outcome_.dismissed = true;
    say("the flow asks to be dismissed");
}

void FlowRun::watchCapture() {
    // Called on every turn, but attaches once per capture: while the one being watched lives, it
    // returns here. The capture is held weakly, so that watching does not keep it alive.
    if (!capture_.expired() || !controller_) return;
    const auto capture = controller_->captureSession();
    if (!capture) return;
    capture_ = capture;
    progress_.emplace(capture, report_);
    auto self = weak_from_this();
    failureSubscription_ = capture->pub_failure().sink([self](const std::optional<CaptureFailure>& failure) {
        // Empty values are skipped, so a failure once heard is not wiped by a later reset.
        if (auto run = self.lock(); run && failure) run->outcome_.failure = failure;
    });
}

void FlowRun::act() {
    watchCapture();
    if (!person_) return;
    if (elapsed() > options_.timeout) {
        // Tried again each turn until giveUp() succeeds; from the time-out on, no other button is
        // pressed.
        if (!outcome_.gaveUp) outcome_.gaveUp = person_->giveUp();
        return;
    }
    if (options_.voiceOff && !voiceSwitchedOff_) {
        // Until the audio button has been pressed, the turn ends here, so the flow is not moved on
        // with the voice still on.
        voiceSwitchedOff_ = person_->pressAudioButton();
        return;
    }
    person_->look();
}

void FlowRun::stepVirtualClock() {
    clock_->advance(kFrameInterval);
    // Every frame that fell due reaches the capture before time moves on.
    if (const auto capture = capture_.lock()) {
        const auto& camera = capture->cameraSession();
        camera->captureSession()->waitForPendingFrames();
        // The empty block waits for its turn on the vision queue, behind the work the camera's
        // frames put there. This comes after the wait for pending frames, which may still add to
        // that work.
        camera->visionQueue().sync([] {});
        clock_->runUntilIdle();
    }
    if (!stage_.serve()) outcome_.windowClosed = true;
}

void FlowRun::recordFrameIfDue() {
    if (!options_.recordTo) return;
    // Frame n is due at n ÷ fps: at 10 fps and steps of 1/30 s, one picture is written every third
    // step. A rate above 30 writes the same picture more than once per step, which keeps the
    // numbering in time. The small tolerance stops rounding in the summed steps from delaying a
    // frame.
    while (framesRecorded_ <= elapsed() * options_.fps + 1e-9) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", framesRecorded_++);
        stage_.frame().writePNG(*options_.recordTo / name);
    }
}

FlowOutcome FlowRun::run() {
    began_ = clock_ ? clock_->elapsed() : wallSeconds();
    if (options_.recordTo) std::filesystem::create_directories(*options_.recordTo);
    // What a person hears, so that a run without speakers can be followed.
    speechSubscription_ = av::SpeechSynthesizer::pub_spoken().sink([self = weak_from_this()](const std::string& text) {
        if (auto run = self.lock()) run->say("  says: \"" + text + "\"");
    });
    controller_ = OvrixSessionViewController::make(OvrixThemeConfiguration(), weak_from_this());
    stage_.window().setRootViewController(controller_);
    if (options_.scriptedPerson) person_.emplace(stage_.window(), buttonsToPress(), options_.reactionTime, report_);

    const auto over = [this] {
        // The grace period gives the flow time to close after the person gives up: with the
        // default time-out of 60 s the run ends after 70 s at the latest.
        return outcome_.dismissed || outcome_.windowClosed || elapsed() > options_.timeout + kClosingGrace;
    };
    if (clock_) {
        stage_.serve();
        while (!over()) {
            stepVirtualClock();
            act();
            recordFrameIfDue();
        }
    } else {
        auto turns = Timer::scheduledTimer(kFrameInterval, true, [this](Timer&) { act(); });
        stage_.runUntil(over);
        turns->invalidate();
        // The stage stopped though neither a dismissal nor the time limit accounts for it, so the
        // window was closed.
        if (!outcome_.dismissed && !over()) outcome_.windowClosed = true;
    }
    if (outcome_.seconds == 0) outcome_.seconds = elapsed();
    // Read before the teardown below, after which the capture may be gone.
    if (const auto capture = capture_.lock()) outcome_.permission = capture->permissions.get();

    // The host removes the controller; a capture still running then cleans up by itself.
    const std::weak_ptr<CaptureSession> capture = capture_;
    // What refers to the capture or the controller is let go before the wait, including the
    // window's own hold on the controller; a reference kept here could make the wait last its full
    // ten seconds.
    progress_.reset();
    failureSubscription_.cancel();
    speechSubscription_.cancel();
    stage_.window().setRootViewController(nullptr);
    controller_.reset();
    person_.reset();
    waitForCaptureToEnd(capture);
    return outcome_;
}

void FlowRun::waitForCaptureToEnd(const std::weak_ptr<CaptureSession>& capture) {
    // Measured in real time even on a virtual clock, since the cleanup may depend on other
    // threads. When the time is up, the run returns with the capture still alive.
    const double deadline = wallSeconds() + kClosingGrace;
    while (!capture.expired() && wallSeconds() < deadline) {
        if (clock_) {
            clock_->runUntilIdle();
        } else {
            // The main loop is no longer being served by the stage, so cleanup work posted to it
            // has to be run here.
            RunLoop::main().drain();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace ovrix::sample
