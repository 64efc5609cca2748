#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CaptureSession/CaptureFailure.hpp"
#include "platform/dispatch/ManualClock.hpp"
#include "testing/scan/ScriptedPerson.hpp"
#include "testing/scan/SessionProgress.hpp"
#include "testing/scan/Stage.hpp"
#include "ui/CaptureFlow/OvrixSessionViewController.hpp"
#include "ui/CaptureFlow/OvrixSessionViewControllerDelegate.hpp"

namespace ovrix::scan {

struct FlowRunOptions {
    // Someone presses what the flow asks for (else only the mouse does).
    bool scriptedPerson = true;
    // Seconds the scripted person looks at a button before pressing it.
    double reactionTime = 1.0;
    // The scripted person first switches the phone's voice off (the audio button), as someone with
    // a muted phone: the prompts are then only shown.
    bool voiceOff = false;
    // The run ends as soon as the archive is delivered (the host has what it came for and lets the
    // flow go), without waiting for the completion sheet's Continue.
    bool endWithArchive = false;
    // Seconds (on the run's clock) after which the host ends the flow; none: no limit (a person at
    // the window decides).
    std::optional<double> timeout = 60;
    // A picture of the window every 1 ÷ fps seconds, as DIR/frame-0000.png, ... (virtual clock only).
    std::optional<std::filesystem::path> recordTo;
    double fps = 10;
};

// Whether `fileName` is one of the pictures a run records (frame-0000.png, ...).
bool isRecordedFrame(std::string_view fileName);

// Why the host ended the flow itself, before the flow asked to be dismissed. `couldNotGoOn`: an error
// struck while the flow was served, the process running out of memory, threads or descriptors, or
// the stage failing (a window SDL gives no surface): FlowOutcome::cause says what.
enum class HostEnding { windowClosed, timeLimit, interrupted, terminated, hungUp, couldNotGoOn };

// What the host heard of one flow.
struct FlowOutcome {
    std::vector<CaptureSessionState> states;
    std::optional<platform::URL> archive;
    std::optional<CaptureFailure> failure;
    std::optional<CameraPermissionStatus> permission;  // as the capture last read it
    bool dismissed = false;                             // the flow asked to be dismissed
    std::optional<HostEnding> ending;                   // the host ended it first
    std::optional<CaptureSessionState> stateAtEnding;   // where the capture stood then
    std::optional<std::string> cause;                    // why it could not go on ("out of memory", ...)
    double seconds = 0;  // on the run's clock, until the capture finished or the run ended
    bool captureReleased = false;  // nothing held the closed capture any more when the run returned
};

// One scan in the framework's flow, as a host application runs it: the controller presented on a
// stage, the delegate's calls reported, and the flow served until it asks to be dismissed or the
// host ends it (the window's close, the time limit, a signal), on the real clock or on a virtual one
// stepped a camera frame at a time. Either way the host then releases the controller, which closes a
// capture still running (a recording being packed is finished first, and its archive is reported),
// and serves the stage until the capture has gone.
class FlowRun : public OvrixSessionViewControllerDelegate, public std::enable_shared_from_this<FlowRun> {
public:
    // `report` hears one line per event (states, verdicts, countdown, presses, what the phone says); may
    // be empty.
    FlowRun(Stage& stage, platform::ManualClock* clock, FlowRunOptions options,
            std::function<void(const std::string&)> report);

    // An error thrown while the flow is served (running out, the stage failing) ends the flow as a
    // closed window does, wherever it struck, and is the outcome's cause.
    FlowOutcome run();
    // Ends the flow at the run's next turn (main thread); the first reason given is kept.
    void end(HostEnding why);

    // Seconds a closed capture may take to finish a packing under way, clean up and go before the
    // host stops waiting for it (it never takes that long: this only bounds a fault).
    static constexpr int kLettingGoLimit = 10;

    void ovrixSessionDidRecieveArchive(OvrixSessionViewController& controller, const platform::URL& archive) override;
    void ovrixSessionDidChangeStatus(OvrixSessionViewController& controller, CaptureSessionState status) override;
    void ovrixSessionWillDismiss(OvrixSessionViewController& controller) override;

private:
    double elapsed() const;
    bool over() const {
        return outcome_.dismissed || ending_.has_value() || (options_.endWithArchive && outcome_.archive);
    }
    // Once the flow has made its capture: its progress, failure and archive are reported.
    void watchCapture();
    // The scripted person's turn, and the time limit.
    void act();
    void stepVirtualClock();
    void recordFrameIfDue();
    // Presents the flow and serves it until it is over.
    void present();
    // Releases the controller and serves the stage until the capture has gone.
    void letGo();
    // `error` was thrown while the flow was served: it ends the flow.
    void couldNotGoOn(const std::exception& error);
    void archiveReceived(const platform::URL& archive);
    void say(const std::string& line) const;

    Stage& stage_;
    platform::ManualClock* clock_;
    FlowRunOptions options_;
    std::function<void(const std::string&)> report_;
    std::shared_ptr<OvrixSessionViewController> controller_;
    std::optional<ScriptedPerson> person_;
    std::optional<SessionProgress> progress_;
    std::vector<platform::AnyCancellable> captureSubscriptions_;
    platform::AnyCancellable speechSubscription_;
    std::weak_ptr<CaptureSession> capture_;
    std::optional<HostEnding> ending_;
    FlowOutcome outcome_;
    double began_ = 0;
    bool voiceSwitchedOff_ = false;
    int framesRecorded_ = 0;
};

}  // namespace ovrix::scan
