#include "testing/scan/FlowRun.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/CameraKit/Camera/CameraSession.hpp"
#include "platform/av/SpeechSynthesizer.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Exhaustion.hpp"
#include "ui/Extensions/LocalizedStringLookup.hpp"
#include "ui/Theme/OvrixThemeConfiguration.hpp"

namespace ovrix::scan {

using namespace platform;

namespace {

constexpr double kFrameInterval = 1.0 / 30;
// The recorded pictures: frame-0000.png, frame-0001.png, ...
constexpr std::string_view kFramePrefix = "frame-";
constexpr std::string_view kFrameSuffix = ".png";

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
        if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
    }
    return texts;
}

const char* describe(HostEnding ending) {
    switch (ending) {
        case HostEnding::windowClosed: return "the window was closed";
        case HostEnding::timeLimit: return "the time limit has passed";
        case HostEnding::interrupted: return "interrupted (SIGINT)";
        case HostEnding::terminated: return "terminated (SIGTERM)";
        case HostEnding::hungUp: return "the terminal hung up (SIGHUP)";
        case HostEnding::couldNotGoOn: return "the scan could not go on";
    }
    return "ended";
}

}  // namespace

bool isRecordedFrame(std::string_view fileName) {
    if (!fileName.starts_with(kFramePrefix) || !fileName.ends_with(kFrameSuffix)) return false;
    const auto number = fileName.substr(kFramePrefix.size(), fileName.size() - kFramePrefix.size() - kFrameSuffix.size());
    return !number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos;
}

FlowRun::FlowRun(Stage& stage, ManualClock* clock, FlowRunOptions options, std::function<void(const std::string&)> report)
    : stage_(stage), clock_(clock), options_(std::move(options)), report_(std::move(report)) {}

void FlowRun::say(const std::string& line) const {
    if (report_) report_(line);
}

double FlowRun::elapsed() const { return (clock_ ? clock_->elapsed() : wallSeconds()) - began_; }

void FlowRun::ovrixSessionDidRecieveArchive(OvrixSessionViewController&, const URL& archive) { archiveReceived(archive); }

void FlowRun::archiveReceived(const URL& archive) {
    // Told by the delegate, and by the capture itself once the flow has been let go.
    if (outcome_.archive == archive) return;
    outcome_.archive = archive;
    say("  archive: " + archive.path());
}

void FlowRun::ovrixSessionDidChangeStatus(OvrixSessionViewController&, CaptureSessionState status) {
    outcome_.states.push_back(status);
    if (status == CaptureSessionState::finished) outcome_.seconds = elapsed();
    say("state: " + std::string(rawValue(status)));
}

void FlowRun::ovrixSessionWillDismiss(OvrixSessionViewController&) {
    outcome_.dismissed = true;
    say("the flow asks to be dismissed");
}

void FlowRun::end(HostEnding why) {
    if (over()) return;
    ending_ = why;
    outcome_.ending = why;
    if (const auto capture = capture_.lock()) outcome_.stateAtEnding = capture->state.get();
    const bool failed = why == HostEnding::couldNotGoOn && outcome_.cause;
    say("the host closes the flow: " + (failed ? *outcome_.cause : std::string(describe(why))));
}

void FlowRun::watchCapture() {
    if (!capture_.expired() || !controller_) return;
    const auto capture = controller_->captureSession();
    if (!capture) return;
    capture_ = capture;
    progress_.emplace(capture, report_);
    auto self = weak_from_this();
    captureSubscriptions_.push_back(capture->pub_failure().sink([self](const std::optional<CaptureFailure>& failure) {
        if (auto run = self.lock(); run && failure) run->outcome_.failure = failure;
    }));
    // A recording being packed when the host lets the flow go is finished all the same: the capture
    // publishes its archive after the controller, and with it the delegate, has gone.
    captureSubscriptions_.push_back(capture->pub_recordingUrl().sink([self](const std::optional<URL>& url) {
        if (auto run = self.lock(); run && url) run->archiveReceived(*url);
    }));
}

void FlowRun::act() {
    watchCapture();
    if (options_.timeout && elapsed() > *options_.timeout) {
        end(HostEnding::timeLimit);
        return;
    }
    if (!person_) return;
    if (options_.voiceOff && !voiceSwitchedOff_) {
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
        camera->visionQueue().sync([] {});
        clock_->runUntilIdle();
    }
    if (!stage_.serve()) end(HostEnding::windowClosed);
}

void FlowRun::recordFrameIfDue() {
    if (!options_.recordTo) return;
    while (framesRecorded_ <= elapsed() * options_.fps + 1e-9) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", framesRecorded_++);
        stage_.frame().writePNG(*options_.recordTo / (std::string(kFramePrefix) + number + std::string(kFrameSuffix)));
    }
}

FlowOutcome FlowRun::run() {
    began_ = clock_ ? clock_->elapsed() : wallSeconds();
    try {
        present();
    } catch (const std::exception& error) {
        couldNotGoOn(error);
    }
    if (outcome_.seconds == 0) outcome_.seconds = elapsed();
    if (const auto capture = capture_.lock()) outcome_.permission = capture->permissions.get();
    letGo();
    return outcome_;
}

void FlowRun::couldNotGoOn(const std::exception& error) {
    if (outcome_.cause) return;
    // The stage's own words: what the window host says after its case's ("no display to show a
    // window on"), which a window that was shown has.
    const auto* stage = dynamic_cast<const TypedError<WindowHostError>*>(&error);
    outcome_.cause = stage != nullptr && !stage->detail().empty() ? stage->detail() : reasonOf(error);
    end(HostEnding::couldNotGoOn);
    // Also when the flow was over already: where the capture stood when it ran out.
    if (const auto capture = capture_.lock(); capture && !outcome_.stateAtEnding) outcome_.stateAtEnding = capture->state.get();
}

void FlowRun::present() {
    if (options_.recordTo) std::filesystem::create_directories(*options_.recordTo);
    // What a person hears, so that a run without speakers can be followed.
    speechSubscription_ = av::SpeechSynthesizer::pub_spoken().sink([self = weak_from_this()](const std::string& text) {
        if (auto run = self.lock()) run->say("  says: \"" + text + "\"");
    });
    controller_ = OvrixSessionViewController::make(OvrixThemeConfiguration(), weak_from_this());
    stage_.window().setRootViewController(controller_);
    if (options_.scriptedPerson) person_.emplace(stage_.window(), buttonsToPress(), options_.reactionTime, report_);

    if (clock_) {
        stage_.serve();
        while (!over()) {
            stepVirtualClock();
            if (over()) break;
            act();
            recordFrameIfDue();
        }
        return;
    }
    auto turns = Timer::scheduledTimer(kFrameInterval, true, [this](Timer&) { act(); });
    const struct Stop {
        std::shared_ptr<Timer> timer;
        ~Stop() { timer->invalidate(); }
    } stop{turns};
    stage_.runUntil([this] { return over(); });
    // The stage stops early only when the window is closed.
    if (!over()) end(HostEnding::windowClosed);
}

void FlowRun::letGo() {
    const std::weak_ptr<CaptureSession> capture = capture_;
    progress_.reset();
    person_.reset();
    speechSubscription_.cancel();
    // Releasing the controller closes a capture still running.
    stage_.window().setRootViewController(nullptr);
    controller_.reset();
    // The stage is served meanwhile: a window stays responsive, and draws itself without the flow,
    // letting go of the views it drew last (they hold the capture). On the virtual clock the window's
    // next refresh has to come by moving time on to it.
    if (clock_) {
        try {
            clock_->advance(stage_.refreshInterval());
        } catch (const std::exception& error) {
            couldNotGoOn(error);
        }
    }
    const double deadline = wallSeconds() + kLettingGoLimit;
    while (!capture.expired() && wallSeconds() < deadline) {
        try {
            if (clock_) clock_->runUntilIdle();
            stage_.serve();
        } catch (const std::exception& error) {
            // The close goes on: what was recorded is still removed.
            couldNotGoOn(error);
        }
        if (!capture.expired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    outcome_.captureReleased = capture.expired();
    if (!outcome_.captureReleased) {
        say("the capture did not end within " + std::to_string(kLettingGoLimit) + " s");
    }
    captureSubscriptions_.clear();
}

}  // namespace ovrix::scan
